/*
 * Keeps the interface language in a process-wide object that is loaded from and saved to
 * preferences, and maps each language to its stored raw value and picker label. Raw values
 * round-trip: lookup scans allAppLanguages for an exact match, so an unknown string yields none.
 * localizedText and interfaceLocaleIdentifier read the shared manager on every call, so text
 * computed after setCurrent follows the new language.
 */
#include "interface/AppLanguageManager.h"

#include "platform/Preferences.h"

#include <QVariantMap>

namespace {
// The stored value is one of the appLanguageRawValue strings, which the constructor compares
// against "english".
const QString preferenceKey = QStringLiteral("selectedAppLanguage");
}

QList<AppLanguage> allAppLanguages() {
    return {AppLanguage::russian, AppLanguage::english};
}

QString appLanguageRawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::russian:
        return QStringLiteral("russian");
    case AppLanguage::english:
        return QStringLiteral("english");
    }
    // Reached only for a value outside the enum's cases.
    return {};
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& rawValue) {
    // The comparison is exact: "english" gives english, while "English" gives none.
    for (AppLanguage language : allAppLanguages()) {
        if (appLanguageRawValue(language) == rawValue)
            return language;
    }
    return std::nullopt;
}

QString appLanguagePickerLabel(AppLanguage language) {
    switch (language) {
    case AppLanguage::russian:
        return QStringLiteral("Русский");
    case AppLanguage::english:
        return QStringLiteral("English");
    }
    return {};
}

// The system's preferred languages play no part: only a stored "english" gives English.
AppLanguageManager::AppLanguageManager(QObject* parent)
    : QObject(parent),
      current_(Preferences::standard().text(preferenceKey) == QStringLiteral("english")
                   ? AppLanguage::english
                   : AppLanguage::russian) {}

AppLanguageManager& AppLanguageManager::shared() {
    static AppLanguageManager instance;
    return instance;
}

void AppLanguageManager::setCurrent(AppLanguage language) {
    // The signal is emitted even when the language is unchanged, and the preference is written
    // after it.
    current_ = language;
    emit currentChanged();
    Preferences::standard().setText(preferenceKey, appLanguageRawValue(language));
}

QString AppLanguageManager::currentRawValue() const {
    return appLanguageRawValue(current_);
}

void AppLanguageManager::setCurrentRawValue(const QString& rawValue) {
    // An unknown raw value is ignored: the current language stays, and no signal is emitted.
    if (const auto language = appLanguageFromRawValue(rawValue))
        setCurrent(*language);
}

QVariantList AppLanguageManager::choices() const {
    QVariantList entries;
    // Entries follow allAppLanguages order, Russian first, each a map with the stored value and
    // the picker label.
    for (AppLanguage language : allAppLanguages()) {
        entries.append(QVariantMap{{QStringLiteral("value"), appLanguageRawValue(language)},
                                   {QStringLiteral("label"), appLanguagePickerLabel(language)}});
    }
    return entries;
}

QString localizedText(const QString& russian, const QString& english) {
    // Any language other than english selects the Russian text.
    return AppLanguageManager::shared().current() == AppLanguage::english ? english : russian;
}

QString localizedText(const BilingualText& text) {
    return localizedText(text.russian, text.english);
}

QString interfaceLocaleIdentifier() {
    // Locale follows the same rule, with ru_RU for everything but English.
    return AppLanguageManager::shared().current() == AppLanguage::english ? QStringLiteral("en_US")
                                                                          : QStringLiteral("ru_RU");
}
