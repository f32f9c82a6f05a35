// Uploads, downloads and drags over the scripted phone: the name question and other names,
// progress with speed and remaining time on the manual clock, space checks, waiting for a lost
// phone, cancellation, and how each transfer is reported.
#include "BrowserTest.h"
#include "async/CancelledError.h"
#include "interface/AppLanguageManager.h"
#include "settings/CopyVerificationSetting.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using namespace std::chrono_literals;

// Creates the parent folders first, so a relative path such as "one/a.txt" works, then fills the
// file with size bytes of 'x'. A size of 0 leaves an empty file. The fatal ASSERT_TRUE on open
// only returns from this void helper, so the calling test carries on after a failed open.
void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// Keeps the lines that begin with prefix, in their original order. Tests pass prefixes such as
// "upload " with the trailing space, so only calls of that one kind are picked out of the
// repository's call list.
QStringList matching(const QStringList& lines, const QString& prefix) {
    QStringList found;
    for (const QString& line : lines) {
        if (line.startsWith(prefix)) {
            found.append(line);
        }
    }
    return found;
}

// Fields not passed here keep their TransferOutcome defaults; one test sets
// verificationUnavailable on the result afterwards.
TransferOutcome outcomeOf(qsizetype copied, qsizetype alreadyThere,
                          QList<NotCopiedItem> notCopied = {}, qsizetype verified = 0) {
    TransferOutcome outcome;
    outcome.copied = copied;
    outcome.alreadyThere = alreadyThere;
    outcome.notCopied = std::move(notCopied);
    outcome.verified = verified;
    return outcome;
}

class TransferTest : public BrowserTest {
protected:
    // Every test in this fixture starts with attach() already done by the constructor.
    TransferTest() { attach(); }

    // Writes a size-byte file under the temporary folder and returns its file URL. Folders in
    // relativePath let two dropped files share one name, as "one/a.txt" and "two/a.txt" do.
    QUrl local(const QString& relativePath, qint64 size = 10) {
        const QString path = computer.filePath(relativePath);
        writeFile(path, size);
        return QUrl::fromLocalFile(path);
    }
    QUrl folderURL() const { return QUrl::fromLocalFile(computer.path()); }
    // Dereferences without a check, so callers assert viewModel.transferState() before reading
    // fields through it.
    const FileTransferState& state() const { return *viewModel.transferState(); }
    // Reads the last "transfer.finished" log line and cuts out the word after "outcome=" up to the
    // next space: "... outcome=completed skipped_count=36" gives "completed". With no such line it
    // returns an empty QString, which no expected outcome matches.
    QString finishedOutcome() const {
        const QStringList finished = log.events(QStringLiteral("transfer.finished"));
        return finished.isEmpty() ? QString()
                                  : finished.last()
                                        .section(QStringLiteral("outcome="), 1)
                                        .section(QLatin1Char(' '), 0, 0);
    }

    // Stands for the computer's folder; QTemporaryDir removes it with the fixture, so files
    // written in one test do not reach the next.
    QTemporaryDir computer;
};

TEST_F(TransferTest, uploadAsksOnceAboutClashingNamesAndUsesOtherNames) {
    // a.txt is dropped twice from different folders, yet the question below lists it only once.
    const QList<QUrl> urls{local("one/a.txt"), local("two/a.txt"), local("one/notes.txt")};
    viewModel.upload(urls);
    ASSERT_TRUE(viewModel.transferConflictState());
    EXPECT_EQ(viewModel.transferConflictState()->names, (QStringList{"a.txt", "notes.txt"}));
    EXPECT_FALSE(viewModel.transferState());

    // A second start while the question is open is ignored.
    viewModel.upload({local("c.txt")});
    // true chooses other names; the c.txt upload started above must not appear among the calls
    // checked next.
    viewModel.resolveTransferConflict(true);
    settle();

    EXPECT_FALSE(viewModel.transferConflictState());
    // Trace of the other names: the first a.txt keeps its name, the second becomes a(2).txt, and
    // notes.txt becomes notes(2).txt.
    EXPECT_EQ(matching(repository.calls, "upload "),
              (QStringList{"upload /sdcard/a.txt", "upload /sdcard/a(2).txt",
                           "upload /sdcard/notes(2).txt"}));
    EXPECT_EQ(finishedOutcome(), "completed");
    EXPECT_FALSE(viewModel.transferState());
    // After the transfer the current folder is listed again, and that listing is the repository's
    // last call.
    EXPECT_EQ(repository.calls.last(), "listFiles /sdcard");
    // The statistics event carries a range, items=2-10, where the log below gives the exact
    // item_count=3.
    EXPECT_EQ(statistics.events.last().toStdString(),
              "transfer_finished direction=upload items=2-10 outcome=completed");
    const QStringList started = log.events("transfer.started");
    // Exactly one started line shows that the ignored c.txt upload began no transfer of its own.
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started.first().contains("direction=upload item_count=3 transfer_id="));
}

TEST_F(TransferTest, aDropWithWebLinksIsRefusedWhole) {
    // Both drops contain a web link, the second mixed with a real local file; neither opens a
    // sheet or a question, and no upload call is made.
    viewModel.upload({QUrl("https://example.com/photo.jpg")});
    viewModel.upload({local("a.txt"), QUrl("http://example.com/a.txt")});
    settle();
    EXPECT_FALSE(viewModel.transferState());
    EXPECT_FALSE(viewModel.transferConflictState());
    EXPECT_TRUE(matching(repository.calls, "upload ").isEmpty());

    // A plain local drop afterwards still uploads, so the refusals left nothing behind that blocks
    // the next transfer.
    viewModel.upload({local("a.txt")});
    settle();
    EXPECT_EQ(matching(repository.calls, "upload "), QStringList{"upload /sdcard/a.txt"});
}

TEST_F(TransferTest, downloadReplacesOrRenamesWhatTheComputerFolderHolds) {
    // The 3-byte file already in the computer folder makes both downloads ask the name question.
    writeFile(computer.filePath("notes.txt"), 3);
    // The first pass (false) replaces the file in place; the second (true) writes notes(2).txt
    // beside it, giving the two paths checked after the loop.
    for (const bool useOtherNames : {false, true}) {
        viewModel.download({entry("notes.txt")}, folderURL());
        ASSERT_TRUE(viewModel.transferConflictState());
        EXPECT_EQ(viewModel.transferConflictState()->names, QStringList{"notes.txt"});
        viewModel.resolveTransferConflict(useOtherNames);
        settle();
    }
    EXPECT_EQ(repository.downloads,
              (QStringList{computer.filePath("notes.txt"), computer.filePath("notes(2).txt")}));
    EXPECT_EQ(log.events("transfer.finished").size(), 2);
}

TEST_F(TransferTest, aTransferThatSkippedOrRefusedItemsLeavesAnAccountUntilClosed) {
    // The summary and notCopied texts below are compared in English; the language is a shared
    // setting, set back to English at the end of this test.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    using Reason = NotCopiedItem::Reason;
    // Each case scripts one outcome for the DCIM folder and one for notes.txt, and the account's
    // figures are their sums. For "some already there", 1,203 copied in the folder plus the one
    // file from oneCopied gives "Copied 1,204", with 36 already there.
    struct Case {
        const char* name;
        TransferOutcome folder;
        TransferOutcome file;
        // Empty: the sheet closes as before.
        QString summary;
        QStringList notCopied;
        // A substring the last "transfer.finished" line must contain.
        QString counts;
    };
    // In the third case the folder's refused item is reported under the folder's name,
    // "DCIM/2023/link", and the two refusals add up to "not copied 2". In "verified" the sums are
    // 3 + 0 copied, 0 + 1 already there and 3 verified.
    const QList<Case> cases{
        {"all copied",
         outcomeOf(1203, 0),
         TransferOutcome::oneCopied(),
         {},
         {},
         "not_copied_count=0"},
        {"some already there",
         outcomeOf(1203, 36),
         TransferOutcome::oneCopied(),
         "Copied 1,204 · already there 36",
         {},
         "not_copied_count=0 outcome=completed skipped_count=36"},
        {"one not copied in the folder, the file refused",
         outcomeOf(2, 0, {{"2023/link", Reason::linkToFolder}}),
         outcomeOf(0, 0, {{"notes.txt", Reason::fileInTheWay}}),
         "Copied 2 · not copied 2",
         {"“DCIM/2023/link” was not copied: it is a link to a folder",
          "“notes.txt” was not copied: a file of that name is in its place"},
         "not_copied_count=2 outcome=completed skipped_count=0"},
        {"verified",
         outcomeOf(3, 0, {}, 3),
         outcomeOf(0, 1),
         "Copied 3 · already there 1 · verified 3",
         {},
         "skipped_count=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Outcomes are keyed by the exact call string the repository receives, so each item gets
        // its own scripted result.
        repository.outcomes = {{"download /sdcard/DCIM", c.folder},
                               {"download /sdcard/notes.txt", c.file}};
        viewModel.download({entry("DCIM"), entry("notes.txt")}, folderURL());
        settle();
        // Every case ends as completed with the sheet gone, even when items were refused.
        EXPECT_FALSE(viewModel.transferState());
        EXPECT_EQ(finishedOutcome(), "completed");
        EXPECT_TRUE(log.events("transfer.finished").last().contains(c.counts));
        // An empty summary means nothing was skipped or refused: no account is kept, and its QML
        // value is an invalid QVariant.
        if (c.summary.isEmpty()) {
            EXPECT_FALSE(viewModel.transferAccount());
            EXPECT_FALSE(viewModel.transferAccountValue().isValid());
            continue;
        }
        const QVariantMap account = viewModel.transferAccountValue().toMap();
        EXPECT_EQ(account.value("summary").toString(), c.summary);
        EXPECT_EQ(account.value("notCopied").toStringList(), c.notCopied);

        // Closing must clear the account and emit transferAccountChanged exactly once.
        QSignalSpy changed(&viewModel, &FileBrowserViewModel::transferAccountChanged);
        viewModel.closeTransferAccount();
        EXPECT_FALSE(viewModel.transferAccount());
        EXPECT_EQ(changed.size(), 1);
    }

    // The counts follow the interface language's grouping; a new transfer clears an open account.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    // Russian grouping writes 1,203 (folder) plus 0 (file) as "1 203", and the file's linkToNoFile
    // refusal gives "не скопировано 1".
    repository.outcomes = {
        {"download /sdcard/DCIM", outcomeOf(1203, 36)},
        {"download /sdcard/notes.txt", outcomeOf(0, 0, {{"notes.txt", Reason::linkToNoFile}})}};
    viewModel.download({entry("DCIM"), entry("notes.txt")}, folderURL());
    settle();
    EXPECT_EQ(viewModel.transferAccountValue().toMap().value("summary").toString(),
              "Скопировано 1 203 · уже были 36 · не скопировано 1");
    // With the outcomes cleared, the next download gets the repository's default result.
    repository.outcomes.clear();
    viewModel.download({entry("notes.txt")}, folderURL());
    // This is checked before settle(): starting the download alone already closes the open
    // account, and after settle none is open.
    EXPECT_FALSE(viewModel.transferAccount());
    settle();
    EXPECT_FALSE(viewModel.transferAccount());
    // Restored because the language manager is shared with the tests that follow.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}

// The settings sheet learns from the last verified transfer whether its phone has a digest tool.
TEST_F(TransferTest, aPhoneWithoutADigestToolMarksVerificationUnavailableUntilOneVerifies) {
    // The setting is a shared instance, so its mark carries from step to step. The steps run in
    // order, and each depends on the one before.
    CopyVerificationSetting& verification = CopyVerificationSetting::shared();
    TransferOutcome unverifiable = outcomeOf(1, 0);
    // Only this flag differs from a plain one-copy outcome.
    unverifiable.verificationUnavailable = true;
    // Trace: the first step marks verification unavailable. The second, with nothing verified and
    // no flag, leaves the mark set. Only the third, with verified = 1, clears it.
    const struct {
        const char* name;
        TransferOutcome outcome;
        bool unavailable;
    } steps[] = {
        {"no digest tool", unverifiable, true},
        {"not verified at all", outcomeOf(1, 0), true},
        {"verified", outcomeOf(1, 0, {}, 1), false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        repository.outcomes = {{"download /sdcard/notes.txt", step.outcome}};
        viewModel.download({entry("notes.txt")}, folderURL());
        settle();
        EXPECT_EQ(verification.isUnavailableOnPhone(), step.unavailable);
        // Closes any account the download left, so the next step starts without one.
        viewModel.closeTransferAccount();
    }
}

TEST_F(TransferTest, progressSpeedAndRemainingTimeCountFromTheMeasurementStart) {
    // The closed gate keeps the upload call from finishing, so progress can be fed by hand while
    // the sheet stays open.
    repository.gates.close("upload /sdcard/ten.bin");
    viewModel.upload({local("ten.bin", 10)});
    settle();
    ASSERT_TRUE(viewModel.transferState());
    EXPECT_FALSE(state().isPreparing);
    // Item indices count from 1.
    EXPECT_EQ(state().currentItemIndex, 1);
    EXPECT_EQ(state().currentFileName, "ten.bin");

    // The first report comes before any time passes on the manual clock, so there is no speed yet.
    repository.progress({0.5, QStringLiteral("ten.bin")});
    EXPECT_DOUBLE_EQ(state().fractionCompleted, 0.5);
    EXPECT_FALSE(state().bytesPerSecond);

    advance(300ms);
    repository.progress({0.6, std::nullopt});
    EXPECT_FALSE(state().bytesPerSecond) << "0.3 s is not yet enough to measure";

    advance(100ms);
    repository.progress({0.8, std::nullopt});
    ASSERT_TRUE(state().bytesPerSecond);
    // Speed counts bytes from the measurement start, not from the first report. 0.8 of 10 bytes is
    // 8 bytes in 0.3 + 0.1 = 0.4 s, which is 20 bytes per second. The remaining 2 bytes then take
    // 0.1 s.
    EXPECT_DOUBLE_EQ(*state().bytesPerSecond, 8 / 0.4);
    EXPECT_DOUBLE_EQ(*state().estimatedTimeRemaining, 2 / (8 / 0.4));

    // A fraction above 1 is held at 1.
    repository.progress({1.7, std::nullopt});
    EXPECT_DOUBLE_EQ(state().fractionCompleted, 1);
    // Opening the gate lets the upload call return, so the transfer finishes.
    repository.gates.open("upload /sdcard/ten.bin");
    settle();
    EXPECT_EQ(finishedOutcome(), "completed");
}

TEST_F(TransferTest, unmeasurableSizesShowProgressByItemCountWithoutSpeed) {
    // An empty measured size leaves the total unknown, so progress is counted in items.
    repository.measuredSize = std::optional<qint64>();
    repository.gates.close("download /sdcard/Download");
    // notes.txt passes at once, while the gated Download folder holds the transfer on its second
    // item.
    viewModel.download({entry("notes.txt"), entry("Download")}, folderURL());
    settle();
    ASSERT_TRUE(viewModel.transferState());
    EXPECT_EQ(state().currentItemIndex, 2);
    advance(1s);
    repository.progress({0.5, QStringLiteral("inside.txt")});
    // Trace: one item done plus half of the second is 1.5 of 2 items, or 0.75.
    EXPECT_DOUBLE_EQ(state().fractionCompleted, 0.75);
    EXPECT_EQ(state().currentFileName, "inside.txt");
    EXPECT_FALSE(state().bytesPerSecond);
    ASSERT_TRUE(state().estimatedTimeRemaining);
    // Without bytes there is no speed, but remaining time still follows from the elapsed 1 s: 1 s
    // × 0.25 left / 0.75 done = 1/3 s.
    EXPECT_DOUBLE_EQ(*state().estimatedTimeRemaining, 0.25 / 0.75);
    // Releasing the gate ends the transfer, so nothing stays pending when the test ends.
    repository.gates.open("download /sdcard/Download");
    settle();
}

TEST_F(TransferTest, lostPhoneWaitsAndContinueCopiesTheSameItemWithAFreshBaseline) {
    writeFile(computer.filePath("placeholder"), 0);
    // A 100-byte phone file, so the fractions below are whole bytes: 0.4 is 40.
    repository.addFile("/sdcard", "big.bin", 100);
    // Lists /sdcard so the scripted file is known before it is downloaded.
    viewModel.loadFiles();
    settle();
    repository.gates.close("download /sdcard/big.bin");
    viewModel.download({entry("big.bin")}, folderURL());
    settle();
    advance(1s);
    // 40 of the 100 bytes are copied before the phone is lost.
    repository.progress({0.4, std::nullopt});

    // The failure is released together with an empty device list, so it is taken as a lost phone:
    // the transfer waits instead of failing.
    repository.fail("download /sdcard/big.bin",
                    DeviceRepositoryError::commandFailedWithOutput("adb: error: closed"));
    repository.attached.clear();
    repository.gates.open("download /sdcard/big.bin");
    settle();
    ASSERT_TRUE(viewModel.transferState());
    EXPECT_TRUE(state().isWaitingForConnection);
    EXPECT_FALSE(viewModel.isConnected());
    EXPECT_EQ(log.events("transfer.waiting_for_connection").size(), 1);
    EXPECT_TRUE(log.events("transfer.failed").isEmpty());

    // With the phone still gone, Continue is ignored and logs nothing.
    viewModel.resumeTransfer();
    EXPECT_TRUE(log.events("transfer.resume_requested").isEmpty()) << "not while disconnected";

    // Reattaches the phone, drops the scripted failure and closes the gate again, so the resumed
    // copy can be observed while it runs.
    repository.attached = {usbPhone};
    repository.clearFailure("download /sdcard/big.bin");
    repository.gates.close("download /sdcard/big.bin");
    // The view model only sees the phone again after its connection check runs, which the manual
    // clock triggers here.
    advance(FileBrowserViewModel::connectionCheckInterval);
    EXPECT_TRUE(viewModel.isConnected());
    viewModel.resumeTransfer();
    settle();
    EXPECT_FALSE(state().isWaitingForConnection);
    // Continue restarts the same first item, which makes a second download call for it.
    EXPECT_EQ(state().currentItemIndex, 1);
    EXPECT_EQ(matching(repository.calls, "download ").size(), 2);

    // Only what moved since Continue counts towards the speed.
    advance(500ms);
    repository.progress({0.5, std::nullopt});
    ASSERT_TRUE(state().bytesPerSecond);
    // Trace: 50 − 40 = 10 bytes in 0.5 s, which is 20 bytes per second.
    EXPECT_DOUBLE_EQ(*state().bytesPerSecond, (50 - 40) / 0.5);
    repository.gates.open("download /sdcard/big.bin");
    settle();
    EXPECT_EQ(finishedOutcome(), "completed");
}

TEST_F(TransferTest, failuresEndTheTransferAsStoppedWithTheirMessage) {
    // Each case lets the upload reach a fraction and then releases the scripted failure; both must
    // end as stopped, with the error's own description.
    const struct {
        QString name;
        double reached;
        DeviceRepositoryError error;
    } cases[] = {
        {"plain failure", 0.2, DeviceRepositoryError::commandFailedWithOutput("Permission denied")},
        // Progress at its very end is no copy: the item was not written.
        {"failure at the end", 0.9995,
         DeviceRepositoryError::commandFailedWithOutput("Read-only file system")},
    };
    // The gate is closed before the upload, so the progress report arrives while the call is still
    // running.
    for (const auto& item : cases) {
        repository.gates.close("upload /sdcard/x.bin");
        repository.fail("upload /sdcard/x.bin", item.error);
        viewModel.upload({local("x.bin", 100)});
        settle();
        repository.progress({item.reached, std::nullopt});
        repository.gates.open("upload /sdcard/x.bin");
        settle();
        EXPECT_FALSE(viewModel.transferState()) << item.name.toStdString();
        EXPECT_EQ(finishedOutcome(), "stopped") << item.name.toStdString();
        EXPECT_EQ(viewModel.errorMessage(), item.error.description()) << item.name.toStdString();
        EXPECT_TRUE(log.events("transfer.failed").last().contains("operation=upload"));
        // Clears the error so the next case's message is checked on its own.
        viewModel.dismissErrorMessage();
    }
}

TEST_F(TransferTest, notEnoughSpaceOnThePhoneFailsBeforeCopying) {
    // 15 bytes are free against two 10-byte files: 20 are needed, so the check fails with (20, 15)
    // and no upload call is made.
    repository.freeSpace = 15;
    viewModel.upload({local("a.bin", 10), local("b.bin", 10)});
    settle();
    EXPECT_TRUE(matching(repository.calls, "upload ").isEmpty());
    EXPECT_EQ(viewModel.errorMessage(),
              DeviceRepositoryError::insufficientDeviceStorage(20, 15).description());
    // The failure is logged under device_storage_insufficient.
    EXPECT_TRUE(log.events("transfer.failed").last().contains("device_storage_insufficient"));
}

TEST_F(TransferTest, cancellingWhilePreparingOrWaitingEndsAsCancelled) {
    // The gated size query keeps the download in its preparing phase.
    repository.gates.close("totalSize /sdcard/Download");
    viewModel.download({entry("Download")}, folderURL());
    settle();
    viewModel.cancelTransfer();
    settle();
    EXPECT_FALSE(viewModel.transferState());
    // The cancel line names the phase it came in, and no download call was made.
    EXPECT_EQ(log.events("transfer.cancelled"), QStringList{"transfer.cancelled phase=preparing"});
    EXPECT_EQ(finishedOutcome(), "cancelled");
    EXPECT_TRUE(matching(repository.calls, "download ").isEmpty());

    // noDevice with no attached phone sends the transfer to wait for the phone; cancelling there
    // ends it as cancelled and logs no failure.
    repository.fail("download /sdcard/notes.txt", DeviceRepositoryError::noDevice());
    repository.attached.clear();
    viewModel.download({entry("notes.txt")}, folderURL());
    settle();
    ASSERT_TRUE(viewModel.transferState());
    ASSERT_TRUE(state().isWaitingForConnection);
    viewModel.cancelTransfer();
    settle();
    EXPECT_FALSE(viewModel.transferState());
    EXPECT_EQ(finishedOutcome(), "cancelled");
    EXPECT_TRUE(log.events("transfer.failed").isEmpty());
}

// Whatever a transfer is doing when the user cancels it, the sheet closes, the log says so and
// the next transfer starts.
TEST_F(TransferTest, cancellingAtEveryStageEndsCleanly) {
    // Scripts call to fail with noDevice and detaches the phone, so the transfer waits for it.
    const auto losePhone = [this](const QString& call) {
        repository.fail(call, DeviceRepositoryError::noDevice());
        repository.attached.clear();
    };
    const auto cancelSheet = [this] { viewModel.cancelTransfer(); };
    const auto cancelQuestion = [this] { viewModel.cancelTransferConflict(); };
    // Each start leaves either a sheet or a name question open, and the cancel that follows must
    // close whichever it is.
    const struct {
        QString stage;
        std::function<void()> start;
        std::function<void()> cancel;
    } cases[] = {
        // The local items are measured off the main thread; the cancel comes before that ends.
        {"upload preparing", [&] { viewModel.upload({local("prepared.bin")}); }, cancelSheet},
        {"upload measuring space",
         [&] {
             // The gated space query holds the upload at its space check.
             repository.gates.close("availableSpace /sdcard");
             viewModel.upload({local("measured.bin")});
             settle();
         },
         cancelSheet},
        {"upload copying",
         [&] {
             repository.gates.close("upload /sdcard/copied.bin");
             viewModel.upload({local("copied.bin")});
             settle();
         },
         cancelSheet},
        {"upload waiting for the phone",
         [&] {
             losePhone("upload /sdcard/lost.bin");
             viewModel.upload({local("lost.bin")});
             settle();
         },
         cancelSheet},
        {"upload name question", [&] { viewModel.upload({local("notes.txt")}); }, cancelQuestion},
        {"download preparing",
         [&] {
             repository.gates.close("totalSize /sdcard/DCIM");
             viewModel.download({entry("DCIM")}, folderURL());
             settle();
         },
         cancelSheet},
        // The computer's free space is read off the main thread; the cancel comes before that ends.
        {"download measuring space", [&] { viewModel.download({entry("notes.txt")}, folderURL()); },
         cancelSheet},
        {"download copying",
         [&] {
             repository.gates.close("download /sdcard/notes.txt");
             viewModel.download({entry("notes.txt")}, folderURL());
             settle();
         },
         cancelSheet},
        {"download waiting for the phone",
         [&] {
             losePhone("download /sdcard/Download");
             viewModel.download({entry("Download")}, folderURL());
             settle();
         },
         cancelSheet},
        {"download name question",
         [&] {
             // The 1-byte notes.txt already in the computer folder makes the download ask about
             // its name.
             writeFile(computer.filePath("notes.txt"), 1);
             viewModel.download({entry("notes.txt")}, folderURL());
         },
         cancelQuestion},
    };
    // Counts lines that begin with "transfer.cancelled " or carry outcome=cancelled, with each
    // bool adding 0 or 1. Either kind is enough, since the check below only asks that the count
    // grows.
    const auto cancelledLines = [this] {
        qsizetype count = 0;
        for (const QString& line : log.events("transfer.")) {
            count += line.startsWith("transfer.cancelled ") || line.contains("outcome=cancelled");
        }
        return count;
    };
    for (const auto& item : cases) {
        const std::string stage = item.stage.toStdString();
        const qsizetype before = cancelledLines();
        item.start();
        ASSERT_TRUE(viewModel.transferState() || viewModel.transferConflictState()) << stage;
        item.cancel();
        settle();
        EXPECT_FALSE(viewModel.transferState()) << stage;
        EXPECT_FALSE(viewModel.transferConflictState()) << stage;
        EXPECT_GT(cancelledLines(), before) << stage;

        // Clears every gate and failure any case may have set, whichever case ran, and attaches
        // the phone again, so each case begins unblocked.
        repository.attached = {usbPhone};
        for (const QString& call :
             QStringList{"availableSpace /sdcard", "upload /sdcard/copied.bin",
                         "upload /sdcard/lost.bin", "totalSize /sdcard/DCIM",
                         "download /sdcard/notes.txt", "download /sdcard/Download"}) {
            repository.clearFailure(call);
            repository.gates.open(call);
        }
        // Lets the connection check see the phone again after the waiting cases.
        advance(FileBrowserViewModel::connectionCheckInterval);
        // Removes the file written by the download name question case, so it cannot raise the
        // question again.
        QFile::remove(computer.filePath("notes.txt"));
        // A fresh upload must finish as completed, showing the cancel left nothing in its way.
        viewModel.upload({local("next.bin")});
        settle();
        EXPECT_FALSE(viewModel.transferState()) << stage;
        EXPECT_EQ(finishedOutcome(), "completed") << stage;
    }
}

TEST_F(TransferTest, disconnectingCancelsTheRunningTransfer) {
    // The gated download is still running when disconnect() is called, and it ends as cancelled.
    repository.gates.close("download /sdcard/notes.txt");
    viewModel.download({entry("notes.txt")}, folderURL());
    settle();
    viewModel.disconnect();
    settle();
    EXPECT_FALSE(viewModel.transferState());
    EXPECT_EQ(finishedOutcome(), "cancelled");
}

class DragTest : public TransferTest {
protected:
    // Drops one item of a drag into the computer folder under its own name. session ties the items
    // of one drag together, and files lists all of them. spawn returns a handle to the download
    // task.
    TaskHandle<void> drop(const DeviceFile& file, const QList<DeviceFile>& files,
                          const QUuid& session) {
        return spawn(viewModel.download(file, QUrl::fromLocalFile(computer.filePath(file.name)),
                                        session, files));
    }
    // Reports how a drop ended: "cancelled" for a CancelledError, the description for a
    // DeviceRepositoryError, and an empty string when nothing is thrown. Any other exception type
    // passes to the caller.
    static QString failure(const TaskHandle<void>& task) {
        try {
            task.finishedResult();
        } catch (const CancelledError&) {
            return "cancelled";
        } catch (const DeviceRepositoryError& error) {
            return error.description();
        }
        return {};
    }
};

TEST_F(DragTest, oneQuestionPerDropAndOneCopyAtATime) {
    // The existing 1-byte notes.txt makes notes.txt the only clashing name; DCIM does not clash.
    writeFile(computer.filePath("notes.txt"), 1);
    const QList<DeviceFile> files{entry("notes.txt"), entry("DCIM")};
    const QUuid session = QUuid::createUuid();
    QSignalSpy activation(&viewModel, &FileBrowserViewModel::activationRequested);
    // The gate keeps the first copy running, so the second item must wait behind it.
    repository.gates.close("download /sdcard/notes.txt");
    const TaskHandle<void> first = drop(files[0], files, session);
    const TaskHandle<void> second = drop(files[1], files, session);
    settle();
    ASSERT_TRUE(viewModel.transferConflictState());
    EXPECT_EQ(viewModel.transferConflictState()->names, QStringList{"notes.txt"});
    // Both items share the session, so together they bring one question and one activation
    // request.
    EXPECT_EQ(activation.count(), 1);

    viewModel.resolveTransferConflict(true);
    settle();
    EXPECT_EQ(matching(repository.calls, "download "), QStringList{"download /sdcard/notes.txt"})
        << "the second item waits for its turn";
    ASSERT_TRUE(viewModel.transferState());
    // The sheet counts both items of the drag, taken from the files list.
    EXPECT_EQ(state().totalItemCount, 2);

    repository.gates.open("download /sdcard/notes.txt");
    settle();
    EXPECT_TRUE(first.isFinished() && second.isFinished());
    EXPECT_EQ(failure(first), QString());
    EXPECT_EQ(failure(second), QString());
    // The other name was applied, so notes.txt went to notes(2).txt, while DCIM kept its name.
    EXPECT_EQ(repository.downloads,
              (QStringList{computer.filePath("notes(2).txt"), computer.filePath("DCIM")}));
    // The drag session is cleared once all its items finish.
    EXPECT_FALSE(viewModel.dragTransferSession());
    EXPECT_EQ(finishedOutcome(), "completed");
    // A drag logs no started line, only its finished line.
    EXPECT_TRUE(log.events("transfer.started").isEmpty());
}

TEST_F(DragTest, dropWhileAnotherTransferRunsIsRefused) {
    // The gated upload is still running when the drop arrives.
    repository.gates.close("upload /sdcard/a.bin");
    viewModel.upload({local("a.bin")});
    settle();
    const TaskHandle<void> promise =
        drop(entry("notes.txt"), {entry("notes.txt")}, QUuid::createUuid());
    settle();
    EXPECT_EQ(failure(promise), localizedText("Дождитесь завершения текущего копирования",
                                              "Wait for the current transfer to finish"));
    // The drop target may say nothing of it: the window does.
    EXPECT_EQ(viewModel.errorMessage(), localizedText("Дождитесь завершения текущего копирования",
                                                      "Wait for the current transfer to finish"));
    // The refused drop leaves the running upload untouched, and it finishes afterwards.
    ASSERT_TRUE(viewModel.transferState());
    EXPECT_EQ(state().direction, FileTransferState::Direction::upload);
    repository.gates.open("upload /sdcard/a.bin");
    settle();
    EXPECT_EQ(finishedOutcome(), "completed");
}

TEST_F(DragTest, cancellingTheSheetFailsEveryItemAndLateRequests) {
    const QList<DeviceFile> files{entry("notes.txt"), entry("DCIM"), entry("Download")};
    const QUuid session = QUuid::createUuid();
    // Only two of the three items are dropped before the cancel, and the gate keeps the first in
    // its copy.
    repository.gates.close("download /sdcard/notes.txt");
    QList<TaskHandle<void>> promises;
    for (const DeviceFile& file : files.first(2)) {
        promises.append(drop(file, files, session));
    }
    settle();
    viewModel.cancelTransfer();
    settle();
    for (const TaskHandle<void>& promise : promises) {
        ASSERT_TRUE(promise.isFinished());
        EXPECT_EQ(failure(promise), "cancelled");
    }
    // DCIM never started: only notes.txt reached the repository.
    EXPECT_EQ(matching(repository.calls, "download ").size(), 1);
    EXPECT_FALSE(viewModel.transferState());
    EXPECT_EQ(finishedOutcome(), "cancelled");

    // A late item of the cancelled session fails at once and starts no second transfer, so one
    // finished line remains.
    const TaskHandle<void> late = drop(files[2], files, session);
    settle();
    EXPECT_EQ(failure(late), "cancelled");
    EXPECT_EQ(log.events("transfer.finished").size(), 1);
}

TEST_F(DragTest, cancellingAtEveryStageFailsTheItemsAndAcceptsTheNextDrag) {
    // answersTheQuestion chooses between cancelling the name question and cancelling the sheet.
    const struct {
        QString stage;
        std::function<void()> prepare;
        bool answersTheQuestion;
    } cases[] = {
        {"name question", [&] { writeFile(computer.filePath("notes.txt"), 1); }, true},
        {"copying", [&] { repository.gates.close("download /sdcard/notes.txt"); }, false},
        {"waiting for the phone",
         [&] {
             repository.fail("download /sdcard/notes.txt", DeviceRepositoryError::noDevice());
             repository.attached.clear();
         },
         false},
    };
    for (const auto& item : cases) {
        const std::string stage = item.stage.toStdString();
        // Only log lines after this count are searched for the cancellation.
        const qsizetype before = log.events("transfer.").size();
        item.prepare();
        const TaskHandle<void> promise =
            drop(entry("notes.txt"), {entry("notes.txt")}, QUuid::createUuid());
        settle();
        ASSERT_TRUE(viewModel.transferState() || viewModel.transferConflictState()) << stage;
        if (item.answersTheQuestion) {
            viewModel.cancelTransferConflict();
        } else {
            viewModel.cancelTransfer();
        }
        settle();
        ASSERT_TRUE(promise.isFinished()) << stage;
        EXPECT_EQ(failure(promise), "cancelled") << stage;
        EXPECT_FALSE(viewModel.transferState()) << stage;
        EXPECT_FALSE(viewModel.transferConflictState()) << stage;
        const QStringList lines = log.events("transfer.").mid(before);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const QString& line) {
                                    return line.startsWith("transfer.cancelled ") ||
                                           line.contains("outcome=cancelled");
                                }))
            << stage << " " << lines.join(" | ").toStdString();

        // Undoes whatever the case prepared (the clashing file, the lost phone, the failure and
        // the gate) and lets the connection check run, so a fresh drag must complete.
        QFile::remove(computer.filePath("notes.txt"));
        repository.attached = {usbPhone};
        repository.clearFailure("download /sdcard/notes.txt");
        repository.gates.open("download /sdcard/notes.txt");
        advance(FileBrowserViewModel::connectionCheckInterval);
        const TaskHandle<void> next =
            drop(entry("notes.txt"), {entry("notes.txt")}, QUuid::createUuid());
        settle();
        ASSERT_TRUE(next.isFinished()) << stage;
        EXPECT_EQ(failure(next), QString()) << stage;
        EXPECT_EQ(finishedOutcome(), "completed") << stage;
    }
}

TEST_F(DragTest, notEnoughSpaceOnTheComputerRefusesTheWholeDrag) {
    // A measured size of half the qint64 range makes the computer's space check refuse the drag.
    repository.measuredSize = std::optional<qint64>(std::numeric_limits<qint64>::max() / 2);
    const QUuid session = QUuid::createUuid();
    const TaskHandle<void> promise = drop(entry("notes.txt"), {entry("notes.txt")}, session);
    settle();
    // finishedResult must throw; reaching the next line means the drag was accepted.
    try {
        promise.finishedResult();
        ADD_FAILURE() << "the drag was not refused";
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::insufficientMacStorage);
    }
    // The refusal is shown in the window with the same text.
    EXPECT_EQ(viewModel.errorMessage(), failure(promise));
    EXPECT_FALSE(viewModel.transferState());
    // A later item of the refused session fails as cancelled.
    const TaskHandle<void> late = drop(entry("notes.txt"), {entry("notes.txt")}, session);
    settle();
    EXPECT_EQ(failure(late), "cancelled");
}

} // namespace
