// The one main of every test executable. Tests run inside a Qt application (offscreen, so no
// display is needed) because tasks resume from its event loop and views draw; and the home,
// data, config and cache folders point into a temporary folder for the whole run, so that no
// test reads or writes the user's preferences, diagnostic log or adb keys.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    const QByteArray homePath = home.path().toUtf8();
    ::setenv("HOME", homePath.constData(), 1);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        ::unsetenv(variable);
    }
    // Qt's default for a missing XDG_RUNTIME_DIR warns; give it its own private folder.
    QDir(home.path())
        .mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ::setenv("XDG_RUNTIME_DIR", (homePath + "/runtime").constData(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QUICK_BACKEND", "software", 0);
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
