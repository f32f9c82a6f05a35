/*
 * Turns a path-bar problem into the text shown to the user, in Russian or English through
 * localizedText, and into a fixed word for the diagnostic log.
 */
#include "browser/PathEntryProblem.h"

#include "device/model/ErrorDescription.h"
#include "interface/AppLanguageManager.h"

// The missing and notAFolder texts insert the resolved path, and failed hands off to
// errorDescription of the stored exception.
QString PathEntryProblem::description() const {
    switch (reason) {
    case Reason::outsideSharedStorage:
        return localizedText(
            QStringLiteral("Можно открыть только папку внутренней памяти (внутри /sdcard)."),
            QStringLiteral("Only folders in internal storage (inside /sdcard) can be opened."));
    case Reason::missing:
        return localizedText(QStringLiteral("На устройстве нет такой папки: %1"),
                             QStringLiteral("There is no such folder on the device: %1"))
            .arg(path);
    case Reason::notAFolder:
        return localizedText(QStringLiteral("Это файл, а не папка: %1"),
                             QStringLiteral("This is a file, not a folder: %1"))
            .arg(path);
    case Reason::failed:
        return errorDescription(failure);
    }
    // Reached only for a reason value outside the four enumerators, and gives an empty text.
    return {};
}

// These words are not localized, so the log reads the same in either language.
QString PathEntryProblem::outcomeName() const {
    switch (reason) {
    case Reason::outsideSharedStorage:
        return QStringLiteral("outside_storage");
    case Reason::missing:
        return QStringLiteral("missing");
    case Reason::notAFolder:
        return QStringLiteral("not_a_folder");
    case Reason::failed:
        return QStringLiteral("failed");
    }
    return {};
}
