// The language and theme managers as QML sees them: bindings that read them are redrawn
// when the language, the theme or the system appearance changes, and icons resolve.
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "platform/FreshPreferences.h"
#include "platform/SymbolIcons.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Binds to the Theme, LanguageManager and Icons objects of the Pavrel.Interface module, through a
// property, a method call and a list index. Theme.choices[2] is the dark entry. The two functions
// assign `current` from QML, the path a user's choice takes.
const char* const probeSource = R"(
import QtQml
import Pavrel.Interface
QtObject {
    property var accent: Theme.palette.accent
    property var invoked: Theme.themeColor("accent")
    property bool dark: Theme.dark
    property string title: LanguageManager.current === "english" ? "Copying" : "Копирование"
    property string themeLabel: Theme.choices[2].label
    property url folderIcon: Icons.source("folder.fill")
    function chooseTheme(value) { Theme.current = value }
    function chooseLanguage(value) { LanguageManager.current = value }
}
)";

class QmlProbe {
public:
    QmlProbe() {
        // The module is looked up under qrc:/, so its files must be compiled into the test's
        // resources.
        engine_.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine_);
        // An empty URL gives the source no base location.
        component.setData(probeSource, QUrl());
        object_.reset(component.create());
        // A failed create() is reported with QML's error text.
        if (!object_)
            ADD_FAILURE() << component.errorString().toStdString();
    }

    QVariant read(const char* name) const { return object_->property(name); }
    // Arguments go as QVariant because the QML functions take untyped parameters.
    void call(const char* function, const QString& value) {
        QMetaObject::invokeMethod(object_.get(), function, Q_ARG(QVariant, value));
    }

private:
    // Declared before object_, so object_ is destroyed first, while its engine still exists.
    QQmlEngine engine_;
    std::unique_ptr<QObject> object_;
};

} // namespace

TEST(ThemeInQml, bindingsFollowTheThemeTheLanguageAndTheSystem) {
    FreshPreferences fresh;
    const QPalette systemPalette = QGuiApplication::palette();
    // The shared managers are set before the probe is created, so the first readings have known
    // values.
    AppThemeManager::shared().setCurrent(AppTheme::light);
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    QmlProbe probe;

    EXPECT_EQ(probe.read("accent").value<QColor>(), ThemePalette::light().accent);
    EXPECT_EQ(probe.read("invoked").value<QColor>(), ThemePalette::light().accent);
    EXPECT_EQ(probe.read("title").toString(), QStringLiteral("Копирование"));
    EXPECT_EQ(probe.read("themeLabel").toString(), QStringLiteral("Тёмная"));

    // Assigning from QML changes the shared manager, stores the choice and re-evaluates the
    // bindings that read the palette.
    probe.call("chooseTheme", QStringLiteral("dark"));
    EXPECT_EQ(AppThemeManager::shared().current(), AppTheme::dark);
    EXPECT_EQ(probe.read("accent").value<QColor>(), ThemePalette::dark().accent);
    EXPECT_TRUE(probe.read("dark").toBool());
    EXPECT_EQ(fresh.store().text(QStringLiteral("selectedAppTheme")), QStringLiteral("dark"));

    probe.call("chooseLanguage", QStringLiteral("english"));
    // The language change re-evaluates both the comparison in `title` and the theme label taken
    // from choices.
    EXPECT_EQ(probe.read("title").toString(), QStringLiteral("Copying"));
    EXPECT_EQ(probe.read("themeLabel").toString(), QStringLiteral("Dark"));

    // Under `system`, a dark system palette reaches the binding without any other change.
    probe.call("chooseTheme", QStringLiteral("system"));
    QPalette dark = systemPalette;
    // Only the window colour changes, yet the bound accent switches to dark with no other call.
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(probe.read("accent").value<QColor>(), ThemePalette::dark().accent);
    // Restoring the saved palette brings the light accent back.
    QGuiApplication::setPalette(systemPalette);
    EXPECT_EQ(probe.read("accent").value<QColor>(), ThemePalette::light().accent);

    EXPECT_EQ(probe.read("folderIcon").toUrl(), iconSource(QStringLiteral("folder.fill")));
    // Leaves the shared language on Russian.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
}
