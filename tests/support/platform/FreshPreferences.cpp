/*
 * Swaps the standard preferences for a store in a temporary folder for the object's lifetime, and
 * puts the previous store back on destruction.
 */
#include "platform/FreshPreferences.h"

#include <QDir>

FreshPreferences::FreshPreferences()
    : store_(std::make_unique<Preferences>(
          QDir(directory_.path()).filePath(QStringLiteral("preferences.json")))),
      previous_(Preferences::replaceStandard(store_.get())) {}

FreshPreferences::~FreshPreferences() {
    Preferences::replaceStandard(previous_);
}

QString FreshPreferences::filePath() const {
    return QDir(directory_.path()).filePath(QStringLiteral("preferences.json"));
}
