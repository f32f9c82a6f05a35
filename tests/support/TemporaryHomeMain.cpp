// Runs a test executable inside a Qt application whose home, data, configuration and cache
// folders lie in a temporary folder: the diagnostic log, the Trash and every file a test
// makes stay out of the user's own, and the tests can read what was written there.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    ::setenv("HOME", qPrintable(home.path()), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(home.filePath(".local/share")), 1);
    ::setenv("XDG_CONFIG_HOME", qPrintable(home.filePath(".config")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(home.filePath(".cache")), 1);
    const QString runtime = home.filePath(".runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", qPrintable(runtime), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
