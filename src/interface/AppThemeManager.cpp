/*
 * Holds the chosen colour theme, converts it to and from its stored raw text and picker label, and
 * decides which palette is in force. The constructor reads the stored choice, records the darkness
 * in force, watches the application for palette changes and passes language changes on as
 * choicesChanged, so picker labels are read again. A theme choice and a palette-change event both
 * go through updateDarkness. It emits paletteChanged only when the light or dark outcome actually
 * flips.
 */
#include "interface/AppThemeManager.h"

#include "interface/AppLanguageManager.h"
#include "platform/Preferences.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QVariantMap>

namespace {
// The preferences key for the raw value; the constructor reads it and setCurrent writes it.
const QString preferenceKey = QStringLiteral("selectedAppTheme");
}

QList<AppTheme> allAppThemes() {
    return {AppTheme::system, AppTheme::light, AppTheme::dark};
}

QString appThemeRawValue(AppTheme theme) {
    switch (theme) {
    case AppTheme::system:
        return QStringLiteral("system");
    case AppTheme::light:
        return QStringLiteral("light");
    case AppTheme::dark:
        return QStringLiteral("dark");
    }
    // Reached only for a value outside the enumeration; the empty text it gives matches no theme
    // in appThemeFromRawValue.
    return {};
}

// A linear search over the three themes that compares case and all, so "Dark" gives none.
std::optional<AppTheme> appThemeFromRawValue(const QString& rawValue) {
    for (AppTheme theme : allAppThemes()) {
        if (appThemeRawValue(theme) == rawValue)
            return theme;
    }
    return std::nullopt;
}

QString appThemePickerLabel(AppTheme theme) {
    switch (theme) {
    case AppTheme::system:
        return localizedText(QStringLiteral("Системная"), QStringLiteral("System"));
    case AppTheme::light:
        return localizedText(QStringLiteral("Светлая"), QStringLiteral("Light"));
    case AppTheme::dark:
        return localizedText(QStringLiteral("Тёмная"), QStringLiteral("Dark"));
    }
    return {};
}

// A missing preference and unknown stored text both end at system.
AppThemeManager::AppThemeManager(QObject* parent)
    : QObject(parent),
      current_(appThemeFromRawValue(Preferences::standard().text(preferenceKey).value_or(QString()))
                   .value_or(AppTheme::system)) {
    // dark_ must hold the darkness in force before any change, or the first updateDarkness could
    // miss a flip or report one that did not happen.
    dark_ = isDark();
    // The system appearance reaches the application as a palette change.
    if (qApp)
        qApp->installEventFilter(this);
    // Picker labels are localized, so a language change must tell QML that choices changed.
    connect(&AppLanguageManager::shared(), &AppLanguageManager::currentChanged, this,
            &AppThemeManager::choicesChanged);
}

AppThemeManager& AppThemeManager::shared() {
    // A function-local static, built on first use.
    static AppThemeManager instance;
    return instance;
}

// currentChanged is emitted even when the theme is unchanged; updateDarkness then decides on
// paletteChanged, and the preference is written last.
void AppThemeManager::setCurrent(AppTheme theme) {
    current_ = theme;
    emit currentChanged();
    updateDarkness();
    Preferences::standard().setText(preferenceKey, appThemeRawValue(theme));
}

QString AppThemeManager::currentRawValue() const {
    return appThemeRawValue(current_);
}

void AppThemeManager::setCurrentRawValue(const QString& rawValue) {
    if (const auto theme = appThemeFromRawValue(rawValue))
        setCurrent(*theme);
}

const ThemePalette& AppThemeManager::palette() const {
    // Returns a reference to one of the two static palettes, which stays valid after the choice
    // changes.
    return isDark() ? ThemePalette::dark() : ThemePalette::light();
}

bool AppThemeManager::isDark() const {
    switch (current_) {
    case AppTheme::light:
        return false;
    case AppTheme::dark:
        return true;
    case AppTheme::system:
        return systemAppearanceIsDark();
    }
    return false;
}

// An unknown field name gives an invalid QColor.
QColor AppThemeManager::themeColor(const QString& field) const {
    return palette().color(field).value_or(QColor());
}

QVariantList AppThemeManager::choices() const {
    QVariantList entries;
    for (AppTheme theme : allAppThemes()) {
        entries.append(QVariantMap{{QStringLiteral("value"), appThemeRawValue(theme)},
                                   {QStringLiteral("label"), appThemePickerLabel(theme)}});
    }
    return entries;
}

// Qt 6.4 has no colour-scheme hint; the platform theme gives the application a dark palette
// when the system appearance is dark, so the palette's window colour tells.
bool AppThemeManager::systemAppearanceIsDark() {
    // Without a GUI application, whether a core application or none, there is no palette to read,
    // so light is assumed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255. The dark window colour (19, 22, 27) has lightness (27 + 19) /
    // 2 = 23 and counts as dark; white's 255 does not.
    return window.lightness() < 128;
}

bool AppThemeManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        updateDarkness();
    // The event is passed on, not swallowed, so the application still handles the palette change.
    return QObject::eventFilter(watched, event);
}

// With light chosen on a light desktop, switching to system keeps dark_ false and emits nothing.
void AppThemeManager::updateDarkness() {
    const bool dark = isDark();
    if (dark == dark_)
        return;
    dark_ = dark;
    emit paletteChanged();
}

// For example themeColor(&ThemePalette::accent) reads the shared manager's palette at call time,
// so callers get the theme in force when they draw.
QColor themeColor(QColor ThemePalette::*field) {
    return AppThemeManager::shared().palette().*field;
}
