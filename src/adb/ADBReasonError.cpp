/*
 * Turns the subclass's reason words into localized user text and a Latin-1 diagnostic category.
 */
#include "adb/ADBReasonError.h"

#include "interface/AppLanguageManager.h"

QString ADBReasonError::description() const {
    return localizedText(words().description);
}

QString ADBReasonError::diagnosticCategory() const {
    return QString::fromLatin1(words().category);
}
