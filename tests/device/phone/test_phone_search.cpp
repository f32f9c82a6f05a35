// Searching by name below a folder, end to end on the simulated phone with the real adb: what
// matches, what is passed over, the limit, cancelling, and a connection cut mid-stream.
#include "DiagnosticLogWatch.h"
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Each file is opened write-only and closed when `file` goes out of scope, which leaves it empty.
// An ASSERT failure returns from this helper only, and the names after the failing one are not
// created.
void createEmptyFiles(const QString& folder, const QStringList& names) {
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

// Every search's batches, in order.
struct Collected {
    // Each call of the handler adds one batch, in the order the search hands them over.
    QList<QList<DeviceFile>> batches;

    // The lambda captures `this`, so the Collected must outlive the search that calls the handler.
    SearchResultsHandler handler() {
        return [this](QList<DeviceFile> batch) { batches.append(std::move(batch)); };
    }
    // Flattens the batches in arrival order, so a file's index shows when it was handed over.
    QList<DeviceFile> all() const {
        QList<DeviceFile> files;
        for (const auto& batch : batches) {
            files.append(batch);
        }
        return files;
    }
    // Paths relative to `folder`, sorted.
    QStringList relativePaths(const QString& folder) const {
        QStringList paths;
        for (const DeviceFile& file : all()) {
            // Strips the folder and the slash after it, so "…/tree/DCIM/Camera/IMG_0001.jpg" under
            // "…/tree" gives "DCIM/Camera/IMG_0001.jpg". This only holds when `folder` is passed
            // without a trailing slash.
            paths.append(file.path.mid(folder.size() + 1));
        }
        paths.sort();
        return paths;
    }
};

// Files (and the folders of their paths) with names that trip shells, globs and option parsers.
const QStringList hostileTree = {
    "it's Photo.JPG",
    "say \"hi\".txt",
    "a|b $(id) `id`.txt",
    "-rf notes.txt",
    "Папка/Фото отпуск.jpg",
    "[a]*x.txt",
    "back\\slash.txt",
    "line\nfeed.txt",
    ".hidden.jpg",
    ".secret/photo.jpg",
    "DCIM/Camera/IMG_0001.jpg",
    "DCIM/Camera/img_0002.JPEG",
    "Photos/empty/.keep",
    "\u1C81ача.txt",
    "\u017Ftraße.txt",
};

// `expected` holds paths relative to the tree's root, in any order, because the test sorts them
// before comparing.
struct MatchCase {
    const char* title;
    QString pattern;
    bool includeHidden;
    QStringList expected;
};

// With includeHidden false, the cases show that a hidden name and anything below a hidden folder
// stay out. For example, ".secret/photo.jpg" only shows up under "photo" when hidden items are
// included.
const MatchCase matchCases[] = {
    {"text anywhere, any case, folders too", "photo", false, {"Photos", "it's Photo.JPG"}},
    {"hidden items and below hidden folders",
     "photo",
     true,
     {".secret/photo.jpg", "Photos", "it's Photo.JPG"}},
    {"Cyrillic in the other case", "ФОТО", false, {"Папка/Фото отпуск.jpg"}},
    {"Cyrillic folder", "папк", false, {"Папка"}},
    {"Cyrillic letters in each of their cases", "ДАЧА", false, {"\u1C81ача.txt"}},
    {"Cyrillic and Latin in other cases", "ОТПУСК.JPG", false, {"Папка/Фото отпуск.jpg"}},
    {"a long s is an s", "STRA", false, {"\u017Ftraße.txt"}},
    {"only letters with cases beyond ASCII",
     "S",
     false,
     {"-rf notes.txt", "Photos", "back\\slash.txt", "it's Photo.JPG", "say \"hi\".txt",
      "\u017Ftraße.txt"}},
    {"glob of the whole name",
     "*.jpg",
     false,
     {"DCIM/Camera/IMG_0001.jpg", "it's Photo.JPG", "Папка/Фото отпуск.jpg"}},
    {"glob with hidden",
     "*.jpg",
     true,
     {".hidden.jpg", ".secret/photo.jpg", "DCIM/Camera/IMG_0001.jpg", "it's Photo.JPG",
      "Папка/Фото отпуск.jpg"}},
    {"question mark is one character",
     "img_000?.jp*g",
     false,
     {"DCIM/Camera/IMG_0001.jpg", "DCIM/Camera/img_0002.JPEG"}},
    {"question mark on a Cyrillic letter", "?ото*", false, {"Папка/Фото отпуск.jpg"}},
    {"glob without a star is the whole name", "photo?", false, {"Photos"}},
    {"bracket stands for itself", "[a]", false, {"[a]*x.txt"}},
    {"bracket in a glob", "[a]?x*", false, {"[a]*x.txt"}},
    {"backslash", "\\slash", false, {"back\\slash.txt"}},
    {"single quote", "'s p", false, {"it's Photo.JPG"}},
    {"double quotes", "\"hi\"", false, {"say \"hi\".txt"}},
    {"shell words", "$(id) `id`", false, {"a|b $(id) `id`.txt"}},
    {"bar", "|b", false, {"a|b $(id) `id`.txt"}},
    {"leading dash", "-rf", false, {"-rf notes.txt"}},
    {"leading dash in a glob", "-rf*", false, {"-rf notes.txt"}},
    {"line feed in a found name", "feed", false, {"line\nfeed.txt"}},
    {"no match", "nothing here", false, {}},
    {"a text longer than a command may be", "photo" + QString(40000, 'x'), false, {}},
    {"a Cyrillic text longer than a command may be", "фото" + QString(20000, u'д'), false, {}},
    {"dot only in a name's middle",
     ".",
     false,
     {"-rf notes.txt", "DCIM/Camera/IMG_0001.jpg", "DCIM/Camera/img_0002.JPEG", "[a]*x.txt",
      "a|b $(id) `id`.txt", "back\\slash.txt", "it's Photo.JPG", "line\nfeed.txt", "say \"hi\".txt",
      "Папка/Фото отпуск.jpg", "\u1C81ача.txt", "\u017Ftraße.txt"}},
};

class PhoneSearchTest : public PhoneIntegrationTest {
protected:
    // Each file's content is its own relative path in UTF-8. The returned root is a device path,
    // and hostPath maps it onto the host for writing.
    QString makeHostileTree() {
        const QString root = deviceFolder() + "/tree";
        for (const QString& path : hostileTree) {
            writeFile(hostPath(root + "/" + path), path.toUtf8());
        }
        return root;
    }

    void matchesNamesAsTheUserMeansThem() {
        const QString root = makeHostileTree();
        for (const MatchCase& c : matchCases) {
            SCOPED_TRACE(c.title);
            Collected collected;
            // The limit of 1000 is above the tree's size, so every case sees all of its matches
            // and expects moreExist to be false.
            const SearchOutcome outcome = blockingWait(repository->search(
                root, c.pattern, c.includeHidden, 1000, device, collected.handler()));
            QStringList expected = c.expected;
            expected.sort();
            EXPECT_EQ(collected.relativePaths(root), expected);
            EXPECT_EQ(outcome, (SearchOutcome{int(expected.size()), false}));
        }
    }

    // Each item found is the entry its folder's listing shows, size, date and kind alike: also
    // links (to a file and to a folder, shown as links), a pipe, an empty file, and times with a
    // fraction of a second, which the phone's own files have.
    void foundItemsAreTheEntriesListingsShow() {
        const QString root = makeHostileTree();
        // Gives one file a non-zero size and a fixed time, so that comparing against the listing
        // really checks size and date, not just zeros.
        QFile sized(hostPath(root + "/DCIM/Camera/IMG_0001.jpg"));
        ASSERT_TRUE(sized.open(QIODevice::WriteOnly));
        sized.write(noiseBytes(12345));
        sized.close();
        setModificationTime(hostPath(root + "/DCIM/Camera/IMG_0001.jpg"), 1'600'000'000);
        createEmptyFiles(hostPath(root + "/DCIM"), {"empty.txt"});
        ASSERT_TRUE(QFile::link("Camera/IMG_0001.jpg", hostPath(root + "/DCIM/link to photo.jpg")));
        ASSERT_TRUE(QFile::link("Camera", hostPath(root + "/DCIM/link to folder")));
        // Listings leave out a link that leads nowhere, and so does a search.
        ASSERT_TRUE(QFile::link("gone.jpg", hostPath(root + "/DCIM/dangling.jpg")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(hostPath(root + "/DCIM/pipe")).constData(), 0644), 0);
        Collected collected;
        // The root is given with a trailing slash. The "*" pattern with hidden items included
        // matches every item in the tree.
        blockingWait(repository->search(root + "/", "*", true, 1000, device, collected.handler()));
        // The files, their six folders, and the items above but the dangling link.
        EXPECT_EQ(collected.all().size(), hostileTree.size() + 6 + 4);
        for (const DeviceFile& found : collected.all()) {
            SCOPED_TRACE(found.path.toStdString());
            const QList<DeviceFile> siblings =
                blockingWait(repository->listFiles(deletingLastPathComponent(found.path), device));
            const auto listed =
                std::find_if(siblings.begin(), siblings.end(),
                             [&](const DeviceFile& f) { return f.path == found.path; });
            ASSERT_NE(listed, siblings.end());
            EXPECT_EQ(found, *listed);
        }
    }
};

// Adds nothing to the base fixture, so it runs on the suite's default simulated phone.
class PhoneSearchOnAndroid14 : public PhoneSearchTest {};

class PhoneSearchOnAndroid7 : public PhoneSearchTest {
protected:
    // Runs once before the suite's tests and starts the simulator as Android 7. That version takes
    // the older record path described above the TEST_F lines.
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.androidVersion = QStringLiteral("7");
        startSuite(options);
    }
};

} // namespace

// Android 11 and later write each record from find; older releases stat what find found.
TEST_F(PhoneSearchOnAndroid14, matchesNamesAsTheUserMeansThem) {
    matchesNamesAsTheUserMeansThem();
}

TEST_F(PhoneSearchOnAndroid7, matchesNamesAsTheUserMeansThem) {
    matchesNamesAsTheUserMeansThem();
}

TEST_F(PhoneSearchOnAndroid14, foundItemsAreTheEntriesListingsShow) {
    foundItemsAreTheEntriesListingsShow();
}

TEST_F(PhoneSearchOnAndroid7, foundItemsAreTheEntriesListingsShow) {
    foundItemsAreTheEntriesListingsShow();
}

// Android/data as Android 11 and later keep it from the shell: passed over, the rest found.
// A folder that is not there fails the search.
TEST_F(PhoneSearchOnAndroid14, refusedFoldersArePassedOverAndAMissingFolderFails) {
    const QString root = deviceFolder();
    for (const QString path : {"Android/data/app/match.txt", "Android/obb/app/match.obb",
                               "Android/media/app/match.ogg", "match.txt"}) {
        writeFile(hostPath(root + "/" + path), "x");
    }
    // Clearing every permission keeps the shell out of these two folders, while Android/media
    // stays readable.
    const QStringList refused = {hostPath(root + "/Android/data"), hostPath(root + "/Android/obb")};
    for (const QString& folder : refused) {
        QFile::setPermissions(folder, QFileDevice::Permissions());
    }
    Collected collected;
    std::exception_ptr failure;
    SearchOutcome outcome;
    // The failure is caught rather than left to propagate, so the permissions are restored before
    // any ASSERT can return early. Otherwise later tests would meet unreadable folders.
    try {
        outcome = blockingWait(
            repository->search(root, "match", false, 100, device, collected.handler()));
    } catch (...) {
        failure = std::current_exception();
    }
    for (const QString& folder : refused) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    ASSERT_FALSE(failure);
    EXPECT_EQ(collected.relativePaths(root),
              (QStringList{"Android/media/app/match.ogg", "match.txt"}));
    EXPECT_EQ(outcome.found, 2);

    // Passes an empty handler, because only the throw matters here.
    EXPECT_THROW(
        blockingWait(repository->search(root + "/absent", "match", false, 100, device, {})),
        DeviceRepositoryError);
}

struct LimitCase {
    int limit;
    int found;
    bool moreExist;
};

// 60 matches among other files; the counts in the diagnostic log.
TEST_F(PhoneSearchOnAndroid14, stopsAtTheLimitAndSaysWhetherMoreExist) {
    const QString root = deviceFolder();
    QStringList matching;
    QStringList other;
    for (int index = 0; index < 60; ++index) {
        matching.append(QStringLiteral("match-%1.jpg").arg(index));
        other.append(QStringLiteral("other-%1.jpg").arg(index));
    }
    createEmptyFiles(hostPath(root + "/a"), matching.mid(0, 30) + other);
    createEmptyFiles(hostPath(root + "/b/c"), matching.mid(30));
    // A limit of 0 finds nothing but reports that more exist. A limit of 59 leaves one match
    // unreported. A limit of exactly 60 finds all of them with none left, and 1000 also stops at
    // 60.
    const LimitCase cases[] = {
        {0, 0, true}, {1, 1, true}, {59, 59, true}, {60, 60, false}, {1000, 60, false}};
    // Created before the loop, so it records the events of all five searches in order, one per
    // case.
    const DiagnosticLogWatch log;
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.limit);
        Collected collected;
        const SearchOutcome outcome = blockingWait(
            repository->search(root, "MATCH", false, c.limit, device, collected.handler()));
        EXPECT_EQ(outcome, (SearchOutcome{c.found, c.moreExist}));
        EXPECT_EQ(collected.all().size(), c.found);
        for (const DeviceFile& file : collected.all()) {
            EXPECT_TRUE(file.name.startsWith("match-")) << file.name.toStdString();
        }
    }
    // Counts go to the diagnostic log, never the searched text.
    const QStringList events = log.events("search.");
    ASSERT_EQ(events.size(), std::size(cases));
    for (qsizetype index = 0; index < events.size(); ++index) {
        const LimitCase& c = cases[index];
        EXPECT_TRUE(events.at(index).startsWith("search.finished "));
        EXPECT_TRUE(events.at(index).contains(QStringLiteral("found=%1 more_exist=%2")
                                                  .arg(c.found)
                                                  .arg(c.moreExist ? "true" : "false")));
        // Checks, ignoring case, that the searched text never appears in the event, only the
        // counts.
        EXPECT_FALSE(events.at(index).contains("match", Qt::CaseInsensitive))
            << events.at(index).toStdString();
    }
}

struct StopCase {
    const char* title;
    int limit;
    bool cancel;
};

// A search streaming through a slow link stops when cancelled, or at its limit, while the
// phone has gone silent: the adb run is ended here rather than waited for, nothing is handed
// over after the stop, and once the phone answers again its find is gone too.
TEST_F(PhoneSearchOnAndroid14, stoppingMidStreamEndsTheRunAndHandsOverNothingMore) {
    const QString root = deviceFolder();
    QStringList names;
    // 20,000 long names make the stream long enough that the slowed link is still delivering when
    // the phone goes silent.
    for (int index = 0; index < 20000; ++index) {
        names.append(QStringLiteral("IMG_%1_with_a_long_name_for_a_slow_stream.jpg").arg(index));
    }
    createEmptyFiles(hostPath(root + "/Camera"), names);
    const StopCase cases[] = {{"cancelled", 100000, true}, {"past the limit", 10, false}};
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.title);
        phone->control("link 1000 50000");
        Collected collected;
        bool silenced = false;
        // The first batch silences the phone, so the stop happens mid-stream. The flag makes
        // "silent on" go out only once.
        const auto handler = [&](QList<DeviceFile> batch) {
            collected.batches.append(std::move(batch));
            if (!silenced) {
                phone->control("silent on");
                silenced = true;
            }
        };
        const TaskHandle<SearchOutcome> search =
            spawn(repository->search(root, "img", false, c.limit, device, handler));
        // The results of waitUntil are asserted only after the phone is restored below, so a
        // failure cannot leave it silent and slow for the next case.
        const bool streaming = waitUntil([&] { return silenced; });
        if (c.cancel) {
            search.cancel();
        }
        // Taken right after cancel(), so the check at 563 proves that no batch arrived once the
        // search was cancelled.
        const qsizetype batchesAtStop = collected.batches.size();
        const bool ended = waitUntil([&] { return search.isFinished(); });
        phone->control("silent off");
        phone->control("link off");
        ASSERT_TRUE(streaming);
        ASSERT_TRUE(ended);
        if (c.cancel) {
            EXPECT_EQ(collected.batches.size(), batchesAtStop);
            // finishedResult rethrows the task's failure, which for a cancelled search is
            // CancelledError.
            EXPECT_THROW(search.finishedResult(), CancelledError);
            EXPECT_LT(collected.all().size(), names.size());
        } else {
            // What was in flight when the phone fell silent may still fill the limit.
            EXPECT_EQ(search.finishedResult(), (SearchOutcome{10, true}));
            EXPECT_EQ(collected.all().size(), 10);
        }
        // Polls the phone's process list for up to 20 seconds, because its find may take a while
        // to end after adb's run is gone.
        const QDeadlineTimer deadline(20000);
        QString processes;
        do {
            processes = QString::fromUtf8(phone->shell("ps -A -o ARGS").standardOutput);
            // Seeing ps itself in the listing proves the answer came through, so a missing
            // "-iname" means the find is gone, not that the output was lost.
            ASSERT_TRUE(processes.contains("ps -A -o ARGS"));
        } while (processes.contains("-iname") && !deadline.hasExpired());
        EXPECT_FALSE(processes.contains("-iname")) << processes.toStdString();
    }
}

// A connection cut while the items stream in fails the search, wherever the cut falls.
TEST_F(PhoneSearchOnAndroid14, aConnectionCutMidStreamFails) {
    const QString root = deviceFolder();
    QStringList names;
    for (int index = 0; index < 2000; ++index) {
        names.append(QStringLiteral("IMG_%1.jpg").arg(index));
    }
    createEmptyFiles(hostPath(root + "/Camera"), names);
    // Three cut points, from early to late in the stream, so the failure is checked wherever the
    // cut falls.
    for (const int dropAfter : {2000, 30000, 90000}) {
        SCOPED_TRACE(dropAfter);
        Collected collected;
        phone->control(QStringLiteral("drop after %1").arg(dropAfter));
        EXPECT_THROW(blockingWait(repository->search(root, "img", false, 100000, device,
                                                     collected.handler())),
                     DeviceRepositoryError);
        // Some batches may have been handed over before the cut, but never every file.
        EXPECT_LT(collected.all().size(), names.size());
        // Cancels the drop and reconnects before the next case, so each case starts on a working
        // connection.
        phone->control("drop cancel");
        reconnect();
    }
}
