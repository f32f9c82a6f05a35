#include "device/model/DeviceRepositoryError.h"

#include "adb/ADBCommandClassification.h"
#include "interface/AppLanguageManager.h"
#include "platform/Formatting.h"
#include "platform/HostNaming.h"

DeviceRepositoryError::DeviceRepositoryError(Case errorCase, Reason reason, QString message,
                                             qint64 required, qint64 available)
    : case_(errorCase), reason_(reason), message_(std::move(message)), required_(required),
      available_(available) {}

DeviceRepositoryError::Reason DeviceRepositoryError::reasonOfADBOutput(const QString& output) {
    switch (classifyADBComplaint(output)) {
    case ADBComplaint::none:
    case ADBComplaint::other:
        return Reason::other;
    case ADBComplaint::unauthorized:
        return Reason::unauthorized;
    case ADBComplaint::deviceOffline:
        return Reason::deviceOffline;
    case ADBComplaint::notFound:
        return Reason::notFound;
    case ADBComplaint::noDevices:
        return Reason::deviceNotFound;
    case ADBComplaint::connectionClosed:
        return Reason::connectionClosed;
    case ADBComplaint::transportError:
        return Reason::transportError;
    case ADBComplaint::connectionReset:
        return Reason::connectionReset;
    case ADBComplaint::brokenPipe:
        return Reason::brokenPipe;
    case ADBComplaint::adbServer:
        return Reason::adbServerFailed;
    case ADBComplaint::permissionDenied:
        return Reason::permissionDenied;
    case ADBComplaint::noSpace:
        return Reason::noSpace;
    case ADBComplaint::timedOut:
        return Reason::timedOut;
    }
    return Reason::other;
}

DeviceRepositoryError DeviceRepositoryError::connectionFailed(const QString& message) {
    return connectionFailed(reasonOfADBOutput(message), message);
}

DeviceRepositoryError DeviceRepositoryError::commandFailed(const QString& message) {
    return commandFailed(reasonOfADBOutput(message), message);
}

DeviceRepositoryError DeviceRepositoryError::connectionFailed(Reason reason,
                                                              const QString& message) {
    return {Case::connectionFailed, reason, message, 0, 0};
}

DeviceRepositoryError DeviceRepositoryError::commandFailed(Reason reason, const QString& message) {
    return {Case::commandFailed, reason, message, 0, 0};
}

DeviceRepositoryError DeviceRepositoryError::insufficientDeviceStorage(qint64 required,
                                                                       qint64 available) {
    return {Case::insufficientDeviceStorage, Reason::other, {}, required, available};
}

DeviceRepositoryError DeviceRepositoryError::insufficientMacStorage(qint64 required,
                                                                    qint64 available) {
    return {Case::insufficientMacStorage, Reason::other, {}, required, available};
}

DeviceRepositoryError DeviceRepositoryError::adbNotFound() {
    return {Case::adbNotFound, Reason::other, {}, 0, 0};
}

DeviceRepositoryError DeviceRepositoryError::noDevice() {
    return {Case::noDevice, Reason::other, {}, 0, 0};
}

DeviceRepositoryError DeviceRepositoryError::itemAlreadyExists() {
    return {Case::itemAlreadyExists, Reason::other, {}, 0, 0};
}

QString DeviceRepositoryError::description() const {
    const auto required = [this] { return formatByteCount(required_); };
    const auto available = [this] { return formatByteCount(available_); };
    switch (case_) {
    case Case::connectionFailed:
    case Case::commandFailed:
        return message_;
    case Case::insufficientDeviceStorage:
        return localizedText(
            QStringLiteral("На устройстве недостаточно места. Требуется %1, доступно %2.")
                .arg(required(), available()),
            QStringLiteral("There is not enough space on the device. %1 is required, %2 is "
                           "available.")
                .arg(required(), available()));
    case Case::insufficientMacStorage: {
        const QString message = localizedText(hostText(HostPhrase::insufficientStorageMessage));
        return message.arg(required(), available());
    }
    case Case::adbNotFound:
        return localizedText(QStringLiteral("Встроенный ADB недоступен."),
                             QStringLiteral("The bundled ADB is unavailable."));
    case Case::noDevice:
        return localizedText(QStringLiteral("Устройство не найдено"),
                             QStringLiteral("Device not found"));
    case Case::itemAlreadyExists:
        return localizedText(QStringLiteral("Объект с таким именем уже существует"),
                             QStringLiteral("An item with this name already exists"));
    }
    return {};
}

const char* DeviceRepositoryError::what() const noexcept {
    switch (case_) {
    case Case::connectionFailed:
        return "DeviceRepositoryError.connectionFailed";
    case Case::commandFailed:
        return "DeviceRepositoryError.commandFailed";
    case Case::insufficientDeviceStorage:
        return "DeviceRepositoryError.insufficientDeviceStorage";
    case Case::insufficientMacStorage:
        return "DeviceRepositoryError.insufficientMacStorage";
    case Case::adbNotFound:
        return "DeviceRepositoryError.adbNotFound";
    case Case::noDevice:
        return "DeviceRepositoryError.noDevice";
    case Case::itemAlreadyExists:
        return "DeviceRepositoryError.itemAlreadyExists";
    }
    return "DeviceRepositoryError";
}

namespace {

const char* reasonCategory(DeviceRepositoryError::Reason reason) {
    using Reason = DeviceRepositoryError::Reason;
    switch (reason) {
    case Reason::other:
        return nullptr;
    case Reason::incompleteTransfer:
        return "incomplete_transfer";
    case Reason::transferInProgress:
        return "transfer_in_progress";
    case Reason::invalidName:
        return "invalid_file_name";
    case Reason::itemExists:
        return "item_exists";
    case Reason::noSpace:
        return "storage_full";
    case Reason::permissionDenied:
        return "permission_denied";
    case Reason::unauthorized:
        return "device_unauthorized";
    case Reason::deviceOffline:
        return "device_offline";
    case Reason::deviceNotFound:
        return "device_not_found";
    case Reason::notFound:
        return "not_found";
    case Reason::connectionLost:
        return "connection_lost";
    case Reason::connectionClosed:
        return "connection_closed";
    case Reason::connectionReset:
        return "connection_reset";
    case Reason::brokenPipe:
        return "broken_pipe";
    case Reason::transportError:
        return "transport_error";
    case Reason::adbServerFailed:
        return "adb_daemon_error";
    case Reason::timedOut:
        return "timeout";
    }
    return nullptr;
}

} // namespace

QString DeviceRepositoryError::diagnosticCategory() const {
    switch (case_) {
    case Case::connectionFailed:
    case Case::commandFailed:
        if (const char* category = reasonCategory(reason_)) {
            return QLatin1String(category);
        }
        return case_ == Case::connectionFailed ? QStringLiteral("connection_failed")
                                               : QStringLiteral("command_failed");
    case Case::insufficientDeviceStorage:
        return QStringLiteral("device_storage_insufficient");
    case Case::insufficientMacStorage:
        return QStringLiteral("mac_storage_insufficient");
    case Case::adbNotFound:
        return QStringLiteral("adb_not_found");
    case Case::noDevice:
        return QStringLiteral("device_not_found");
    case Case::itemAlreadyExists:
        return QStringLiteral("item_exists");
    }
    return QStringLiteral("unknown");
}

DiagnosticFields DeviceRepositoryError::diagnosticFields() const {
    if (case_ != Case::insufficientDeviceStorage && case_ != Case::insufficientMacStorage) {
        return {};
    }
    return {{QStringLiteral("required_bytes"), QString::number(required_)},
            {QStringLiteral("available_bytes"), QString::number(available_)}};
}

bool DeviceRepositoryError::operator==(const DeviceRepositoryError& other) const {
    return case_ == other.case_ && reason_ == other.reason_ && message_ == other.message_ &&
           required_ == other.required_ && available_ == other.available_;
}
