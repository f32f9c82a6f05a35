/*
 * Builds and presents a transfer's progress. started gives a fresh state with a new ID, speedText
 * formats the speed in the interface language, and toVariant flattens every field into a map for
 * QML, with absent optionals as undefined.
 */
#include "browser/FileTransferState.h"

#include "interface/AppLanguageManager.h"
#include "platform/Formatting.h"

FileTransferState FileTransferState::started(Direction direction, int totalItemCount) {
    FileTransferState state;
    // Each started transfer gets a new UUID that sets it apart from earlier ones; the other fields
    // keep their defaults, so it starts out preparing at item 0.
    state.id = QUuid::createUuid();
    state.direction = direction;
    state.totalItemCount = totalItemCount;
    return state;
}

std::optional<QString> FileTransferState::speedText() const {
    // An unknown, zero or negative speed gives no text.
    if (!bytesPerSecond || *bytesPerSecond <= 0) {
        return std::nullopt;
    }
    // Fractions of a byte are dropped before formatting, and the per-second suffix follows the
    // interface language.
    return formatByteCount(qint64(*bytesPerSecond)) +
           localizedText(QStringLiteral("/с"), QStringLiteral("/s"));
}

QVariantMap FileTransferState::toVariant() const {
    // Generic, so the same lambda serves the double and the QString optionals.
    const auto optional = [](const auto& value) { return value ? QVariant(*value) : QVariant(); };
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("direction"), directionName(direction)},
            {QStringLiteral("totalItemCount"), totalItemCount},
            {QStringLiteral("currentItemIndex"), currentItemIndex},
            {QStringLiteral("currentFileName"), currentFileName},
            {QStringLiteral("fractionCompleted"), fractionCompleted},
            {QStringLiteral("bytesPerSecond"), optional(bytesPerSecond)},
            {QStringLiteral("estimatedTimeRemaining"), optional(estimatedTimeRemaining)},
            {QStringLiteral("speedText"), optional(speedText())},
            {QStringLiteral("isPreparing"), isPreparing},
            {QStringLiteral("isCancelling"), isCancelling},
            {QStringLiteral("isWaitingForConnection"), isWaitingForConnection}};
}

QString directionName(FileTransferState::Direction direction) {
    // Any direction other than upload is named "download".
    return direction == FileTransferState::Direction::upload ? QStringLiteral("upload")
                                                             : QStringLiteral("download");
}
