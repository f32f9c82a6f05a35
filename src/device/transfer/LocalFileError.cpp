/*
 * Gives a failed local file operation three forms, each chosen by a switch on the stored
 * operation: a localized sentence naming the item, a name-free label for what(), and a fixed
 * diagnostic category.
 */
#include "device/transfer/LocalFileError.h"

#include "interface/AppLanguageManager.h"

LocalFileError::LocalFileError(Operation operation, QString itemName)
    : operation_(operation), itemName_(std::move(itemName)) {}

QString LocalFileError::description() const {
    QString sentence;
    // The sentence is picked first and the item name is put into its %1 afterwards, so a name that
    // itself contains "%1" is inserted as plain text and not read as a placeholder.
    switch (operation_) {
    case Operation::createFolder:
        sentence = localizedText(QStringLiteral("Не удалось создать папку «%1»."),
                                 QStringLiteral("The folder “%1” could not be created."));
        break;
    case Operation::move:
        sentence = localizedText(QStringLiteral("Не удалось переместить «%1» на место."),
                                 QStringLiteral("“%1” could not be moved into place."));
        break;
    case Operation::remove:
        sentence = localizedText(QStringLiteral("Не удалось удалить «%1»."),
                                 QStringLiteral("“%1” could not be removed."));
        break;
    }
    return sentence.arg(itemName_);
}

const char* LocalFileError::what() const noexcept {
    switch (operation_) {
    case Operation::createFolder:
        return "LocalFileError.createFolder";
    case Operation::move:
        return "LocalFileError.move";
    case Operation::remove:
        return "LocalFileError.remove";
    }
    // Reached only if operation_ holds a value outside the enum; the plain class name keeps what()
    // from returning nothing.
    return "LocalFileError";
}

QString LocalFileError::diagnosticCategory() const {
    switch (operation_) {
    case Operation::createFolder:
        return QStringLiteral("local_folder_not_created");
    case Operation::move:
        return QStringLiteral("local_move_failed");
    case Operation::remove:
        return QStringLiteral("local_remove_failed");
    }
    // Same fallback as in what(), for a value outside the enum.
    return QStringLiteral("unknown");
}
