/*
 * Test support for running device code against a simulated phone through a real adb binary.
 * startSuite starts the phone, copies the system adb into a fake bundle, builds the command runner
 * on that bundle, wraps it in a RecordingRunner that logs every argument list, and then creates
 * the repository. TearDownTestSuite drops these objects in reverse order. Before each test, SetUp
 * gives the test its own folder on the phone and clears the log. The free helpers inspect the host
 * side of the phone's files and the host's processes.
 */
#include "PhoneIntegration.h"

#include "adb/ADBExecutableResolver.h"

#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The same binary backs the simulated phone and is copied byte for byte into the fake bundle.
const QString systemADB = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");

} // namespace

// The arguments are logged and shown to beforeRun before the inner runner takes them, so calls
// holds every attempt even when the inner run fails.
Task<ADBCommandResult> RecordingRunner::run(QStringList arguments,
                                            std::function<void(const QString&)> onOutput,
                                            ADBRunLimits limits) {
    calls.append(arguments);
    if (beforeRun) {
        beforeRun(arguments);
    }
    co_return co_await inner_.run(std::move(arguments), std::move(onOutput), limits);
}

// Counts the logged calls whose third argument is command; calls with fewer than three arguments
// never count.
qsizetype RecordingRunner::count(const QString& command) const {
    qsizetype total = 0;
    for (const QStringList& call : calls) {
        total += call.size() > 2 && call.at(2) == command ? 1 : 0;
    }
    return total;
}

// If the phone did not start, or adb could not be read, the suite is left without a repository.
// SetUp then fails every test of the suite with startError.
void PhoneIntegrationTest::startSuite(DeviceSimulatorFixture::Options options) {
    options.adbPath = systemADB;
    startPhone(options);
    if (!phone) {
        return;
    }
    bundle = std::make_unique<FakeBundle>();
    QFile binary(systemADB);
    if (!binary.open(QIODevice::ReadOnly)) {
        startError = "cannot read " + systemADB.toStdString();
        return;
    }
    bundle->writeExecutable(binary.readAll());
    adb = std::make_unique<ADBCommandRunner>(
        std::make_shared<ADBExecutableResolver>(bundle->bundle()));
    runner = std::make_unique<RecordingRunner>(*adb);
    appData = std::make_unique<QTemporaryDir>();
    restartRepository();
    device = {phone->serial(), QStringLiteral("Simulated Phone"), AndroidDevice::State::connected,
              ConnectionMethod::wifi};
}

// The old repository is destroyed before the new one is built, so the two never exist at once over
// the same runner.
void PhoneIntegrationTest::restartRepository() {
    repository.reset();
    repository = std::make_unique<ADBDeviceRepository>(*runner, steadyClock(), owedCleanupsFile());
}

// Objects are dropped in the reverse order of creation: the repository uses the runner, the runner
// wraps adb, and adb resolves its binary from the bundle.
void PhoneIntegrationTest::TearDownTestSuite() {
    repository.reset();
    appData.reset();
    runner.reset();
    adb.reset();
    bundle.reset();
    PhonePerSuiteTest::TearDownTestSuite();
}

// The folder is /sdcard/<suite>-<test>, made on the host side of the phone. Clearing the log last
// makes count see only this test's calls.
void PhoneIntegrationTest::SetUp() {
    ASSERT_TRUE(phone && repository) << startError;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    deviceFolder_ = QStringLiteral("/sdcard/") + QString::fromUtf8(test->test_suite_name()) +
                    QLatin1Char('-') + QString::fromUtf8(test->name());
    ASSERT_TRUE(QDir().mkpath(hostPath(deviceFolder_)));
    ASSERT_TRUE(local_.isValid());
    runner->calls.clear();
}

// Replaces the leading /sdcard with the phone's host root, so "/sdcard/A-b" becomes root + "/A-b";
// the path must start with /sdcard.
QString PhoneIntegrationTest::hostPath(const QString& devicePath) {
    return phone->root() + devicePath.mid(QStringLiteral("/sdcard").size());
}

void PhoneIntegrationTest::reconnect() {
    phone->adb({QStringLiteral("disconnect"), phone->serial()});
    // The server can still be tearing down the dropped transport when connect arrives and
    // answer "already connected"; connecting again once it is gone brings the phone back.
    for (int attempt = 0; attempt < 6; ++attempt) {
        phone->adb({QStringLiteral("connect"), phone->serial()});
        if (phone->waitForState(QStringLiteral("device"), 5000)) {
            return;
        }
    }
    // Reached only after six connects, each followed by a wait of 5000 for the device state.
    FAIL() << "the phone did not come back after reconnecting";
}

// Walks the folder recursively, hidden and system entries included, and returns the full path of
// each entry whose own name contains ".afm-".
QStringList transferLeftovers(const QString& folder) {
    QStringList leftovers;
    QDirIterator iterator(folder,
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        if (iterator.fileName().contains(QLatin1String(".afm-"))) {
            leftovers.append(path);
        }
    }
    return leftovers;
}

// Sets both the access and the modification time to the given second. With AT_SYMLINK_NOFOLLOW, a
// link gets its own times changed, not its target's.
void setModificationTime(const QString& path, qint64 seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// Uses lstat to match setModificationTime, so a link reports its own time; -1 means the path could
// not be read.
qint64 modificationTime(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return -1;
    }
    return status.st_mtim.tv_sec;
}

// Keys are relative to folder, which must have no trailing slash. Directories get a trailing slash
// and no content, and links and other non-regular entries get a marker, so comparing two maps
// compares both layout and file bytes.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        const QString relative = path.mid(folder.size() + 1);
        if (iterator.fileInfo().isDir() && !iterator.fileInfo().isSymLink()) {
            tree.insert(relative + "/", {});
        } else if (iterator.fileInfo().isFile() && !iterator.fileInfo().isSymLink()) {
            tree.insert(relative, readFile(path));
        } else {
            tree.insert(relative, "<not a regular file>");
        }
    }
    return tree;
}

// Lists every directory under /proc and reads its cmdline, whose arguments are NUL-separated.
// Turning the NULs into spaces lets the text match across arguments.
QStringList processesMentioning(const QString& text) {
    QStringList found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QByteArray commandLine = readFile("/proc/" + pid + "/cmdline");
        commandLine.replace('\0', ' ');
        if (commandLine.contains(text.toUtf8())) {
            found.append(QString::fromUtf8(commandLine));
        }
    }
    return found;
}
