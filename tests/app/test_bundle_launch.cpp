// The assembled Pavrel.app as a user gets it: its adb resources, and a first launch offscreen
// with an empty home folder.
#include "LocalTestFiles.h"
#include "adb/ADBIntegrityChecker.h"
#include "platform/ADBDistributionInfo.h"
#include "platform/AppBundle.h"
#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks the built bundle at PAVREL_BUNDLE_PATH. Its adb's SHA-256 must match both the integrity
// resource and the distribution manifest, adb must report the manifest's version and revision, and
// the notices must cover each bundled library. adb must resolve its libraries from the bundle's
// own lib folder even after the bundle is copied to an awkward path. A first offscreen launch must
// write a session log whose header carries the adb revision and version. One AppBundle at
// namespace scope serves every test, and those that copy or launch it work in temporary
// directories.
const AppBundle bundle(QStringLiteral(PAVREL_BUNDLE_PATH));

TEST(Bundle, recordsTheDigestAndVersionOfItsADB) {
    // If the read gave no bytes, there is nothing meaningful to hash, so the test stops here.
    const QByteArray adb = readFile(bundle.filePath(QStringLiteral("Contents/Helpers/adb")));
    ASSERT_FALSE(adb.isEmpty());
    const QByteArray digest = QCryptographicHash::hash(adb, QCryptographicHash::Sha256).toHex();
    // trimmed() drops the newline at the end of the resource, so only the hex digest is compared.
    EXPECT_EQ(
        readFile(bundle.resourcePath(QStringLiteral("adb-integrity"), QStringLiteral("sha256")))
            .trimmed(),
        digest);

    const auto manifest = loadADBDistributionInfo(bundle);
    ASSERT_TRUE(manifest.has_value());
    // The manifest holds the digest as a string, and toLatin1 makes it comparable with the hex
    // bytes.
    EXPECT_EQ(manifest->sha256.toLatin1(), digest);
    QProcess version;
    version.start(bundle.filePath(QStringLiteral("Contents/Helpers/adb")),
                  {QStringLiteral("version")});
    // adb must actually run within ten seconds for its version and revision to be checked.
    ASSERT_TRUE(version.waitForFinished(10000));
    const QString report = QString::fromUtf8(version.readAllStandardOutput());
    // adb version prints the tool version after a lowercase "version " and the release revision
    // after a capitalised "Version ", so each prefix pins a different value.
    EXPECT_TRUE(report.contains(QStringLiteral("version ") + manifest->version))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Version ") + manifest->revision))
        << report.toStdString();

    // The notices name adb and each library bundled beside it.
    const QByteArray notices =
        readFile(bundle.resourcePath(QStringLiteral("adb-NOTICE"), QStringLiteral("txt")));
    EXPECT_TRUE(notices.contains("Apache License"));
    for (const QString& library :
         QDir(bundle.filePath(QStringLiteral("Contents/Helpers/lib"))).entryList(QDir::Files)) {
        // Each library file in Helpers/lib needs its own section header of the form "==== name ("
        // in the notices.
        EXPECT_TRUE(notices.contains("==== " + library.toUtf8() + " (")) << library.toStdString();
    }
    const QVariantMap info =
        readPropertyListDictionary(bundle.filePath(QStringLiteral("Contents/Info.plist")));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIdentifier")).toString(), "app.pavrel.Pavrel");
    EXPECT_FALSE(info.value(QStringLiteral("CFBundleShortVersionString")).toString().isEmpty());
    EXPECT_FALSE(info.value(QStringLiteral("CFBundleVersion")).toString().isEmpty());
    EXPECT_TRUE(
        QFile::exists(bundle.filePath(QStringLiteral("Contents/Frameworks/libPavrelUnwind.so"))));
}

// The loader's view of the bundle's adb: every Android library resolves to the bundle's own
// copy, never to a system one of another adb release with the same soname.
QStringList loadedLibraries(const QString& adbPath) {
    QProcess trace;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LD_TRACE_LOADED_OBJECTS set, the glibc loader prints each resolved library and exits
    // without running the program's code.
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    // Removing LD_LIBRARY_PATH keeps the test's own search path from masking where the binary's
    // embedded search path points.
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    trace.setProcessEnvironment(environment);
    trace.start(adbPath, {});
    trace.waitForFinished(10000);
    // "\tlibbase.so.0 => /…/Contents/Helpers/lib/libbase.so.0 (0x…)"
    QStringList paths;
    for (const QString& line : QString::fromUtf8(trace.readAllStandardOutput()).split('\n')) {
        const qsizetype arrow = line.indexOf(QStringLiteral(" => "));
        // Lines without an arrow, such as the vdso or the loader itself, carry no resolution and
        // are skipped.
        if (arrow >= 0) {
            // For example, "\tlibbase.so.0 => /b/lib/libbase.so.0 (0x1)" gives
            // "/b/lib/libbase.so.0", and an unresolved "libx.so => not found" gives "not found".
            paths.append(line.mid(arrow + 4).section(QStringLiteral(" ("), 0, 0));
        }
    }
    return paths;
}

TEST(Bundle, itsADBLoadsOnlyItsOwnAndroidLibrariesWhereverTheBundleLies) {
    QTemporaryDir place;
    // The destination mixes Cyrillic, a space and single quotes, so a search path that is tied to
    // the build location or breaks on such characters fails.
    const QString moved = place.filePath(QStringLiteral("Мои программы 'Pavrel'/Pavrel.app"));
    QDir().mkpath(moved);
    QProcess copy;
    // cp -a with a "/." source copies the folder's contents, hidden files included, and keeps
    // links, modes and timestamps.
    copy.start(QStringLiteral("cp"),
               {QStringLiteral("-a"), bundle.path() + QStringLiteral("/."), moved});
    // The whole copy has one minute, and a non-zero exit means it is incomplete.
    ASSERT_TRUE(copy.waitForFinished(60000) && copy.exitCode() == 0);
    const AppBundle movedBundle(moved);
    const QString helpers = movedBundle.filePath(QStringLiteral("Contents/Helpers"));

    const QStringList libraries = loadedLibraries(helpers + QStringLiteral("/adb"));
    ASSERT_FALSE(libraries.isEmpty());
    const QStringList bundled = QDir(helpers + QStringLiteral("/lib")).entryList(QDir::Files);
    ASSERT_FALSE(bundled.isEmpty());
    // Each bundled file must appear among the resolved paths under the copied helpers folder, not
    // the original one.
    for (const QString& name : bundled) {
        EXPECT_TRUE(libraries.contains(helpers + QStringLiteral("/lib/") + name))
            << name.toStdString() << " is not loaded from the bundle";
    }
    for (const QString& path : libraries) {
        // A resolved path under an android directory means a system copy was picked up instead of
        // the bundled one.
        EXPECT_FALSE(path.contains(QStringLiteral("/android/")))
            << "a system Android library is loaded: " << path.toStdString();
        // The loader writes "not found" in place of a path for a library it cannot resolve.
        EXPECT_FALSE(path.contains(QStringLiteral("not found"))) << path.toStdString();
    }

    QProcess version;
    version.start(helpers + QStringLiteral("/adb"), {QStringLiteral("version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0) << version.readAllStandardError().toStdString();
    // The recorded digest still verifies at the new location.
    EXPECT_TRUE(ADBIntegrityChecker(movedBundle).verify() ==
                ADBIntegrityResult(ADBIntegrityValid{}));
}

TEST(Bundle, firstLaunchWritesTheSessionHeaderThenTheLaunchEvent) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fresh HOME with the XDG variables removed makes data fall back to folders under the empty
    // home, so the log lands in a known place.
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    // The offscreen platform lets the window open without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess application;
    application.setProcessEnvironment(environment);
    application.start(bundle.filePath(QStringLiteral("Contents/MacOS/Pavrel")), {});
    ASSERT_TRUE(application.waitForStarted(10000));

    const QDir diagnostics(
        home.filePath(QStringLiteral(".local/share/app.pavrel.Pavrel/Diagnostics")));
    QString sessionPath;
    // Polls for up to twenty seconds until exactly one .log file exists and it holds at least two
    // newlines, one each for the header and the launch event.
    const bool written = QTest::qWaitFor(
        [&] {
            const QStringList files = diagnostics.entryList({QStringLiteral("*.log")}, QDir::Files);
            if (files.size() == 1) {
                sessionPath = diagnostics.filePath(files.first());
                return readFile(sessionPath).count('\n') >= 2;
            }
            return false;
        },
        20000);
    // The application is stopped before the assertion, so a failed wait does not leave it running,
    // and its stderr is shown on failure.
    application.terminate();
    application.waitForFinished(10000);
    ASSERT_TRUE(written) << application.readAllStandardError().toStdString();

    // The name is "session-", digits, a dash and eight uppercase hex digits, for example
    // session-42-0A1B2C3D.log.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^session-\\d+-[0-9A-F]{8}\\.log$"))
                    .match(QFileInfo(sessionPath).fileName())
                    .hasMatch());
    const QList<QByteArray> lines = readFile(sessionPath).split('\n');
    const auto manifest = loadADBDistributionInfo(bundle);
    ASSERT_TRUE(manifest.has_value());
    // The header is a UTC timestamp to the second, then session.started, then the adb revision and
    // version, which are captured for comparison with the manifest, then the app version and the
    // macos field.
    const QRegularExpression header(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ session\\.started "
                       "adb_revision=(\\S+) adb_version=(\\S+) "
                       "app_version=\\S+ macos=.+$"));
    const auto match = header.match(QString::fromUtf8(lines.at(0)));
    ASSERT_TRUE(match.hasMatch()) << lines.at(0).toStdString();
    EXPECT_EQ(match.captured(1), manifest->revision);
    EXPECT_EQ(match.captured(2), manifest->version);
    EXPECT_TRUE(lines.at(1).endsWith(" application.launched")) << lines.at(1).toStdString();
    // No line may contain a slash, so neither the home folder nor the bundle path may appear in
    // the log.
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.contains('/')) << "a path leaked into the log: " << line.toStdString();
    }
}

} // namespace
