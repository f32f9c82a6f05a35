// `cmake --install` into a fresh prefix, as a user would run it: the command, the desktop entry
// and the AppStream metadata that the desktop's own validators accept, the icon at every size,
// and the installed command starting the application offscreen.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs cmake --install once for the whole suite into a prefix whose name contains a space, then
// checks the installed files with the desktop's own tools. It covers the desktop entry's quoted
// Exec and its Icon keys, the AppStream metainfo, the hicolor icons at each size, and the bin
// command, which must resolve into the installed bundle and keep running offscreen until it logs
// its launch. run() starts a program with merged output and a two-minute limit, then returns its
// exit code and text. SetUp fails every test with the install output if the install itself failed.
constexpr auto appID = "app.pavrel.Pavrel";

struct ProcessOutcome {
    // -1 marks a timeout or a crash, which no normal exit status can equal.
    int exitCode = -1;
    QString output;
};

ProcessOutcome run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // Merged channels let one readAll return stdout and stderr together for failure messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // On timeout the process is killed and waited for, so it has ended before the QProcess goes
    // out of scope.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("did not finish")};
    }
    // A crash reports CrashExit, whose exit code carries no meaning, so it becomes -1.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromUtf8(process.readAll())};
}

class Installation : public testing::Test {
protected:
    // Once for the suite: installing copies the whole bundle. The space in the prefix checks
    // that the desktop entry's command survives one.
    static void SetUpTestSuite() {
        // These heap objects are created here and freed in TearDownTestSuite, so every test shares
        // one temporary root and one install.
        root_ = new QTemporaryDir();
        prefix_ = new QString(root_->filePath(QStringLiteral("my prefix")));
        installation_ =
            new ProcessOutcome(run(QStringLiteral(PAVREL_CMAKE_COMMAND),
                                   {QStringLiteral("--install"), QStringLiteral(PAVREL_BUILD_DIR),
                                    QStringLiteral("--prefix"), *prefix_}));
    }
    static void TearDownTestSuite() {
        delete installation_;
        delete prefix_;
        delete root_;
    }

    void SetUp() override {
        ASSERT_EQ(installation_->exitCode, 0) << installation_->output.toStdString();
    }

    static QString installed(const QString& relative) { return QDir(*prefix_).filePath(relative); }

    static QString desktopEntryPath() {
        return installed(QStringLiteral("share/applications/%1.desktop").arg(appID));
    }

    static inline QTemporaryDir* root_ = nullptr;
    static inline QString* prefix_ = nullptr;
    static inline ProcessOutcome* installation_ = nullptr;
};

TEST_F(Installation, desktopEntryPassesTheValidatorAndStartsTheInstalledCommand) {
    const ProcessOutcome validation =
        run(QStringLiteral("desktop-file-validate"), {desktopEntryPath()});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
    // The output must also be empty, so warnings that leave the exit code at 0 still fail the
    // test.
    EXPECT_TRUE(validation.output.trimmed().isEmpty()) << validation.output.toStdString();

    QFile entry(desktopEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // Exec quotes the absolute command, as in Exec="/t/my prefix/bin/pavrel", which keeps the
    // space in the prefix from splitting it.
    EXPECT_TRUE(text.contains(
        QStringLiteral("\nExec=\"%1\"\n").arg(installed(QStringLiteral("bin/pavrel")))))
        << text.toStdString();
    // Icon names the theme icon by its id rather than by a path.
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=%1\n").arg(appID))) << text.toStdString();
}

TEST_F(Installation, appStreamMetadataPassesTheValidator) {
    const QString metainfo = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(appID));
    ASSERT_TRUE(QFile::exists(metainfo));
    // --no-net: the validator would otherwise try the addresses in the metadata.
    const ProcessOutcome validation =
        run(QStringLiteral("appstreamcli"),
            {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_EQ(validation.exitCode, 0) << validation.output.toStdString();
}

TEST_F(Installation, iconIsInstalledAtEverySizeTheThemeLooksFor) {
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString path =
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(appID));
        // A missing file loads as a null image of size 0 by 0, which fails the size check.
        const QImage icon(path);
        EXPECT_EQ(icon.size(), QSize(size, size)) << path.toStdString();
        // The corners are transparent and the middle is drawn.
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
        // size / 2 is the centre pixel, for example (8, 8) in the 16-pixel icon, and it must be
        // fully opaque.
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
    }
    EXPECT_TRUE(QFile::exists(
        installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(appID))));
}

TEST_F(Installation, installedCommandStartsTheBundleOffscreen) {
    const QFileInfo command(installed(QStringLiteral("bin/pavrel")));
    ASSERT_TRUE(command.isExecutable());
    // The canonical path resolves any links, so the command must lead into the bundle's MacOS
    // folder under lib/pavrel.
    EXPECT_TRUE(QFileInfo(command.canonicalFilePath())
                    .absolutePath()
                    .endsWith(QStringLiteral("lib/pavrel/Pavrel.app/Contents/MacOS")));
    EXPECT_TRUE(
        QFile::exists(installed(QStringLiteral("lib/pavrel/Pavrel.app/Contents/Helpers/adb"))));
    EXPECT_TRUE(QFile::exists(
        installed(QStringLiteral("lib/pavrel/Pavrel.app/Contents/Resources/AppIcon.png"))));

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No update check or statistics may leave the machine.
    environment.insert(QStringLiteral("PAVREL_SITE_URL"), QStringLiteral("http://127.0.0.1:9"));
    environment.insert(QStringLiteral("PAVREL_STATS_URL"), QStringLiteral("http://127.0.0.1:9"));

    QProcess application;
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::MergedChannels);
    application.start(command.filePath(), {});
    ASSERT_TRUE(application.waitForStarted(10000));

    // It got past loading its window and the bundle's integrity when it logs the launch.
    const QDir diagnostics(home.filePath(QStringLiteral(".local/share/%1/Diagnostics").arg(appID)));
    // Polls every log file in the diagnostics folder for up to twenty seconds, looking for the
    // launch event.
    const bool launched = QTest::qWaitFor(
        [&] {
            for (const QString& name :
                 diagnostics.entryList({QStringLiteral("*.log")}, QDir::Files)) {
                QFile log(diagnostics.filePath(name));
                if (log.open(QIODevice::ReadOnly) &&
                    log.readAll().contains(" application.launched")) {
                    return true;
                }
            }
            return false;
        },
        20000);
    // Sampled before terminate, so it records whether the application was still up after logging
    // rather than having exited on its own.
    const bool stillRunning = application.state() == QProcess::Running;
    application.terminate();
    application.waitForFinished(10000);
    EXPECT_TRUE(launched) << application.readAll().toStdString();
    EXPECT_TRUE(stillRunning) << application.readAll().toStdString();
}

} // namespace
