/*
 * Installs Qt's own Russian texts while the application language is Russian and removes them
 * otherwise, following every language change. The translation loads once, in the constructor; if
 * loading fails, it is never installed. installed_ tracks whether the translator is installed, so
 * the destructor removes it only when it is.
 */
#include "app/QtOwnTexts.h"

#include "interface/AppLanguageManager.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtOwnTexts::QtOwnTexts(AppLanguageManager& languages, QObject* parent)
    : QObject(parent), languages_(languages) {
    // Debian's qt6-translations-l10n; without it Qt's texts stay English.
    static_cast<void>(russian_.load(QStringLiteral("qtbase_ru"),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    connect(&languages_, &AppLanguageManager::currentChanged, this, &QtOwnTexts::follow);
    // Applies the language that is current at construction, before any change arrives.
    follow();
}

QtOwnTexts::~QtOwnTexts() {
    if (installed_) {
        QCoreApplication::removeTranslator(&russian_);
    }
}

void QtOwnTexts::follow() {
    // A translation that failed to load stays empty, so it is never wanted.
    const bool wanted = languages_.current() == AppLanguage::russian && !russian_.isEmpty();
    // Installing and removing send LanguageChange, which open dialogs translate themselves on.
    if (wanted && !installed_) {
        // installTranslator reports failure as false, which leaves installed_ false, so the next
        // change tries again.
        installed_ = QCoreApplication::installTranslator(&russian_);
    } else if (!wanted && installed_) {
        QCoreApplication::removeTranslator(&russian_);
        installed_ = false;
    }
}
