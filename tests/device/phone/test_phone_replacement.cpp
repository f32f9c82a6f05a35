// The phone-side safe replacement on the simulated phone with the real adb: after the copy, one
// command checks it and puts it in place, whatever the names; a copy that arrived short or an
// answer cut off never replaces the previous item with something partial.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "device/model/DeviceRepositoryError.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QFile>

namespace {

class PhoneReplacement : public PhoneIntegrationTest {
protected:
    void TearDown() override {
        runner->beforeRun = {};
        repository->setVerifiesCopies(false);
        if (phone) {
            phone->control("drop cancel");
        }
    }
};

// 220 bytes of UTF-8.
const QString longName = QString(110, QChar(0x0416));

bool isPlacement(const QStringList& arguments) {
    return arguments.at(2) == "shell" && arguments.at(3).contains("afm-placed");
}

// The shell runs that followed the transfer's push, the gallery's scan left out.
QStringList shellRunsAfterThePush(const QList<QStringList>& calls) {
    QStringList after;
    bool pushed = false;
    for (const QStringList& call : calls) {
        if (call.at(2) == "push") {
            pushed = true;
        } else if (pushed && call.at(2) == "shell" && !call.at(3).contains("content call")) {
            after.append(call.at(3));
        }
    }
    return after;
}

std::optional<DeviceRepositoryError> deviceError(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const DeviceRepositoryError& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

template <typename T> std::exception_ptr failureOf(Task<T> task) {
    try {
        blockingWait(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// The device path the transfer pushed to: the single file's copy or the batch's folder.
QString pushedTo(const QList<QStringList>& calls) {
    for (const QStringList& call : calls) {
        if (call.at(2) == "push") {
            return call.last();
        }
    }
    return {};
}

} // namespace

TEST_F(PhoneReplacement, oneCommandChecksAndPlacesEachItemAndBatchWhateverTheNames) {
    const QStringList names{"it's \"x\"", "a|b $(id) `id`", "-rf",   " two  spaces ",
                            "line\nfeed", "Фото 😀",         longName};
    for (const bool verified : {false, true}) {
        repository->setVerifiesCopies(verified);
        for (const QString& name : names) {
            SCOPED_TRACE((name + (verified ? " verified" : "")).toStdString());
            const QString local = localFolder() + "/" + name;
            const QString remote = hostPath(deviceFolder()) + "/" + name;
            const QByteArray content = noiseBytes(30'000) + name.toUtf8();

            // A single file over a previous one.
            writeFile(local, content);
            writeFile(remote, "previous");
            runner->calls.clear();
            const TransferOutcome file = blockingWait(repository->upload(
                QUrl::fromLocalFile(local), deviceFolder(), name, device, std::nullopt, {}));
            EXPECT_EQ(file.copied, 1);
            EXPECT_EQ(file.verified, verified ? 1 : 0);
            EXPECT_EQ(readFile(remote), content);
            const QStringList afterFile = shellRunsAfterThePush(runner->calls);
            ASSERT_EQ(afterFile.size(), 1) << afterFile.join("\n").toStdString();
            EXPECT_TRUE(afterFile.first().contains("afm-placed"));
            ASSERT_TRUE(QFile::remove(local));
            ASSERT_TRUE(QFile::remove(remote));

            // A folder whose files, in two folders, replace previous ones: one batch.
            writeFile(local + "/" + name, content);
            writeFile(local + "/sub/2" + name, content + "2");
            writeFile(remote + "/" + name, "previous");
            writeFile(remote + "/sub/2" + name, "previous");
            runner->calls.clear();
            const TransferOutcome folder = blockingWait(repository->upload(
                QUrl::fromLocalFile(local), deviceFolder(), name, device, std::nullopt, {}));
            EXPECT_EQ(folder.copied, 2);
            EXPECT_EQ(folder.verified, verified ? 2 : 0);
            EXPECT_EQ(readFile(remote + "/" + name), content);
            EXPECT_EQ(readFile(remote + "/sub/2" + name), content + "2");
            // The batch's check and moves, then the staging folder's removal.
            const QStringList afterFolder = shellRunsAfterThePush(runner->calls);
            ASSERT_EQ(afterFolder.size(), 2) << afterFolder.join("\n").toStdString();
            EXPECT_TRUE(afterFolder.first().contains("afm-placed"));
            EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
            ASSERT_TRUE(QDir(local).removeRecursively());
            ASSERT_TRUE(QDir(remote).removeRecursively());
        }
    }
}

TEST_F(PhoneReplacement, aShortCopyKeepsThePreviousItemAndNamesIt) {
    FreshPreferences preferences;
    struct Case {
        const char* transfer;
        bool isFolder;
        bool verified;
    };
    const Case cases[] = {
        {"single file", false, false},
        {"single file, verified", false, true},
        {"folder", true, false},
        {"folder, verified", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        repository->setVerifiesCopies(c.verified);
        const QString name = QString("short ") + c.transfer;
        const QString local = localFolder() + "/" + name;
        const QString remote = hostPath(deviceFolder()) + "/" + name;
        // The item whose copy the phone loses the end of, and what the error names.
        const QString cutItem = c.isFolder ? remote + "/sub/b.bin" : remote;
        const QString reported = c.isFolder ? "sub/b.bin" : name;
        if (c.isFolder) {
            writeFile(local + "/a.bin", noiseBytes(20'000));
            writeFile(local + "/sub/b.bin", noiseBytes(20'000));
            writeFile(remote + "/a.bin", "previous a");
            writeFile(remote + "/sub/b.bin", "previous b");
        } else {
            writeFile(local, noiseBytes(20'000));
            writeFile(remote, "previous");
        }
        runner->calls.clear();
        runner->beforeRun = [&](const QStringList& arguments) {
            if (isPlacement(arguments)) {
                const QString copy =
                    hostPath(pushedTo(runner->calls)) + (c.isFolder ? "/b.bin" : QString());
                QFile file(copy);
                ASSERT_TRUE(file.resize(10'000)) << copy.toStdString();
            }
        };
        const auto failure = failureOf(repository->upload(
            QUrl::fromLocalFile(local), deviceFolder(), name, device, std::nullopt, {}));
        runner->beforeRun = {};
        const auto error = deviceError(failure);
        EXPECT_EQ(error, DeviceRepositoryError::commandFailedOnItem(
                             DeviceRepositoryError::Reason::incompleteTransfer, reported));
        ASSERT_TRUE(error);
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        EXPECT_EQ(error->description(), "“" + reported + "” arrived incomplete");
        AppLanguageManager::shared().setCurrent(AppLanguage::russian);
        EXPECT_EQ(error->description(), "«" + reported + "» передан не полностью");
        EXPECT_EQ(readFile(cutItem), c.isFolder ? "previous b" : "previous");
        if (c.isFolder) {
            // One batch: nothing of it is placed once one copy fell short.
            EXPECT_EQ(readFile(remote + "/a.bin"), "previous a");
        }
        EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
    }
}

// adb ends a shell whose connection dropped with status 0 and whatever had arrived: without the
// end marker the answer is an error, and the item is the previous or the complete new one.
TEST_F(PhoneReplacement, aCutAnswerIsAnErrorAndNeverLeavesAPartialItem) {
    for (const int bytes : {1, 6, 12, 20}) {
        SCOPED_TRACE(bytes);
        const QString name = QString("cut %1.bin").arg(bytes);
        const QString remote = hostPath(deviceFolder()) + "/" + name;
        const QByteArray content = noiseBytes(50'000);
        writeFile(localFolder() + "/" + name, content);
        writeFile(remote, "previous");
        runner->calls.clear();
        runner->beforeRun = [&](const QStringList& arguments) {
            if (isPlacement(arguments)) {
                phone->control(QString("drop after %1").arg(bytes));
            }
        };
        const auto failure =
            failureOf(repository->upload(QUrl::fromLocalFile(localFolder() + "/" + name),
                                         deviceFolder(), name, device, std::nullopt, {}));
        runner->beforeRun = {};
        phone->control("drop cancel");
        EXPECT_TRUE(deviceError(failure).has_value());
        // The phone's shell may still be between the swap's two renames when adb has gone.
        ASSERT_TRUE(waitUntil([&] { return processesMentioning(name).isEmpty(); }));
        const QByteArray now = readFile(remote);
        EXPECT_TRUE(now == "previous" || now == content);
        reconnect();
        // A clean-up the cut made owed runs before the next look at the phone.
        blockingWait(repository->listFiles(deviceFolder(), device));
        EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
        EXPECT_EQ(entryNames(hostPath(deviceFolder())).filter(name), QStringList{name});
    }
}
