/*
 * Builds an offscreen window from the inline QML document and lets tests open its sheets through
 * window functions. Each sheet's Loader creates the sheet only when opened and destroys it when
 * the sheet closes, so a closed sheet's items vanish and isOpen turns false. The constructor
 * points the site and statistics variables at the loopback server and fixes language and theme
 * before any document loads; the destructor clears the variables. Tests call show, then call, then
 * query or wait on named items.
 */
#include "SettingsViewTest.h"

#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"

#include <QTest>

namespace {
// bundlePath is a required property, set by show from its argument.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Interface
import Pavrel.Settings

Window {
    id: window
    required property string bundlePath
    width: 1120
    height: 720
    color: Theme.palette.windowBackground

    function openSettings() { settingsLoader.active = true }
    function openAbout() { aboutLoader.active = true }

    // Each sheet is made when it opens, as the application's window makes it.
    Loader {
        id: settingsLoader
        active: false
        sourceComponent: SettingsView {
            onClosed: settingsLoader.active = false
        }
        onLoaded: item.open()
    }
    Loader {
        id: aboutLoader
        active: false
        sourceComponent: AboutView {
            bundlePath: window.bundlePath
            onClosed: aboutLoader.active = false
        }
        onLoaded: item.open()
    }
    UpdateDialogView {}
}
)";
} // namespace

SettingsViewTest::SettingsViewTest() {
    // Set in the constructor so they are in place before show loads the document.
    qputenv("PAVREL_SITE_URL", server_.url().toString().toUtf8());
    qputenv("PAVREL_STATS_URL", server_.url("/api/send").toString().toUtf8());
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    AppThemeManager::shared().setCurrent(AppTheme::light);
}

SettingsViewTest::~SettingsViewTest() {
    qunsetenv("PAVREL_SITE_URL");
    qunsetenv("PAVREL_STATS_URL");
}

void SettingsViewTest::show(const QString& bundlePath) {
    ASSERT_TRUE(views_.loadDocument(document, {{"bundlePath", bundlePath}}));
}

void SettingsViewTest::call(const char* function) {
    QMetaObject::invokeMethod(views_.window(), function);
}

// Searches depth-first in child order and returns the first match. A null or invisible item ends
// its branch, so nothing beneath a hidden item is found.
QQuickItem* SettingsViewTest::findIn(QQuickItem* root, const QString& objectName) {
    if (!root || !root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == objectName) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findIn(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* SettingsViewTest::segment(const QString& picker, int index) const {
    // Looks for the item named "segment" plus the index, for example "segment2", inside the
    // picker.
    return findIn(views_.find(picker), QStringLiteral("segment%1").arg(index));
}

bool SettingsViewTest::isOpen(const QString& objectName) const {
    return views_.find(objectName) != nullptr;
}

bool SettingsViewTest::waitUntilClosed(const QString& objectName) const {
    // Polls for up to 5000 ms; returns false if the item still exists.
    return QTest::qWaitFor([&] { return !isOpen(objectName); }, 5000);
}

void SettingsViewTest::serveManifest(const QByteArray& json, int status) {
    // status defaults to 200; the third part is left empty.
    server_.respond("/downloads/latest.json", {status, json, {}});
}
