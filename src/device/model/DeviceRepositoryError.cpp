/*
 * Builds, describes and logs the repository's error value. It pairs a Case with a finer Reason,
 * plus optional adb output, item name and byte counts. Factories taking adb output run it,
 * together with the command's arguments, through withoutNamedItems. They classify the result and
 * map the complaint to a Reason. description prefers the app's own wording for a reason, then
 * adb's message, then a generic text. diagnosticCategory and diagnosticFields give short log keys
 * and byte counts, and what gives a fixed name for each Case.
 */
#include "device/model/DeviceRepositoryError.h"

#include "adb/ADBCommandClassification.h"
#include "adb/ADBLaunchError.h"
#include "adb/ADBRunLimitError.h"
#include "adb/ADBServerError.h"
#include "device/model/ErrorDescription.h"
#include "interface/AppLanguageManager.h"
#include "platform/Formatting.h"
#include "platform/HostNaming.h"

// Every factory goes through this constructor. Only the two storage factories pass byte counts.
DeviceRepositoryError::DeviceRepositoryError(Case errorCase, Reason reason, QString message,
                                             qint64 required, qint64 available)
    : case_(errorCase), reason_(reason), message_(std::move(message)), required_(required),
      available_(available) {}

DeviceRepositoryError::Reason
DeviceRepositoryError::reasonOfADBOutput(const QString& output, const QStringList& arguments) {
    // The complaint is classified after withoutNamedItems has processed the output with the
    // command's arguments. Each complaint maps to one Reason, and none and other both become
    // Reason::other.
    switch (classifyADBComplaint(withoutNamedItems(output, arguments))) {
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
    case ADBComplaint::itemExists:
        return Reason::itemExists;
    case ADBComplaint::timedOut:
        return Reason::timedOut;
    case ADBComplaint::pairingCodeRejected:
        return Reason::pairingCodeRejected;
    case ADBComplaint::hostUnreachable:
        return Reason::hostUnreachable;
    case ADBComplaint::invalidAddress:
        return Reason::invalidAddress;
    // An unknown-service complaint is reported as an outdated adb server, not as a device failure.
    case ADBComplaint::unknownService:
        return Reason::adbServerOutdated;
    // protocolFault gets no reason of its own here; reasonOfPairingOutput reads it as a refused
    // pairing.
    case ADBComplaint::protocolFault:
        return Reason::other;
    }
    // Reached only for a value outside ADBComplaint.
    return Reason::other;
}

DeviceRepositoryError::Reason
DeviceRepositoryError::reasonOfPairingOutput(const QString& output, const QStringList& arguments) {
    // Pairing reads some complaints its own way: no complaint or a protocol fault becomes
    // pairingRefused, and a timeout or unreachable host becomes pairingUnreachable. Any other
    // complaint goes to reasonOfADBOutput, which classifies the output a second time.
    switch (classifyADBComplaint(withoutNamedItems(output, arguments))) {
    case ADBComplaint::none:
    case ADBComplaint::protocolFault:
        return Reason::pairingRefused;
    case ADBComplaint::timedOut:
    case ADBComplaint::hostUnreachable:
        return Reason::pairingUnreachable;
    default:
        return reasonOfADBOutput(output, arguments);
    }
}

DeviceRepositoryError
DeviceRepositoryError::connectionFailedWithOutput(const QString& output,
                                                  const QStringList& arguments) {
    // The raw output is kept as the message, so description can show adb's words when the reason
    // has no text of its own.
    return connectionFailed(reasonOfADBOutput(output, arguments), output);
}

DeviceRepositoryError DeviceRepositoryError::commandFailedWithOutput(const QString& output,
                                                                     const QStringList& arguments) {
    return commandFailed(reasonOfADBOutput(output, arguments), output);
}

DeviceRepositoryError DeviceRepositoryError::connectionFailed(Reason reason,
                                                              const QString& output) {
    // The message stays as given, so a caller that already knows the reason still has adb's words
    // as the fallback text.
    return {Case::connectionFailed, reason, output};
}

DeviceRepositoryError DeviceRepositoryError::commandFailed(Reason reason, const QString& output) {
    return {Case::commandFailed, reason, output};
}

DeviceRepositoryError DeviceRepositoryError::commandFailedOnItem(Reason reason,
                                                                 const QString& itemName) {
    // No output is stored. The item name fills the incompleteTransfer and notAFolder texts and
    // takes part in equality.
    DeviceRepositoryError error(Case::commandFailed, reason);
    error.itemName_ = itemName;
    return error;
}

DeviceRepositoryError DeviceRepositoryError::insufficientDeviceStorage(qint64 required,
                                                                       qint64 available) {
    // The storage cases carry Reason::other and no message, so description reads only their byte
    // counts.
    return {Case::insufficientDeviceStorage, Reason::other, {}, required, available};
}

DeviceRepositoryError DeviceRepositoryError::insufficientMacStorage(qint64 required,
                                                                    qint64 available) {
    return {Case::insufficientMacStorage, Reason::other, {}, required, available};
}

// adbNotFound, noDevice and itemAlreadyExists carry no data. Their text comes entirely from the
// Case.
DeviceRepositoryError DeviceRepositoryError::adbNotFound() {
    return {Case::adbNotFound, Reason::other};
}

DeviceRepositoryError DeviceRepositoryError::noDevice() {
    return {Case::noDevice, Reason::other};
}

DeviceRepositoryError DeviceRepositoryError::itemAlreadyExists() {
    return {Case::itemAlreadyExists, Reason::other};
}

namespace {

QString itemAlreadyExistsText() {
    return localizedText(QStringLiteral("Объект с таким именем уже существует"),
                         QStringLiteral("An item with this name already exists"));
}

// Texts of reasons that adb's own words do not explain; empty for the others.
QString reasonDescription(DeviceRepositoryError::Reason reason, const QString& itemName) {
    using Reason = DeviceRepositoryError::Reason;
    switch (reason) {
    case Reason::incompleteTransfer:
        // An empty item name picks the general sentence instead of quoting a blank name.
        if (!itemName.isEmpty()) {
            return localizedText(QStringLiteral("«%1» передан не полностью").arg(itemName),
                                 QStringLiteral("“%1” arrived incomplete").arg(itemName));
        }
        return localizedText(QStringLiteral("Файл передан не полностью"),
                             QStringLiteral("The file transfer is incomplete"));
    case Reason::transferInProgress:
        return localizedText(QStringLiteral("Дождитесь завершения текущего копирования"),
                             QStringLiteral("Wait for the current transfer to finish"));
    case Reason::invalidName:
        return localizedText(QStringLiteral("Введите корректное имя без символа /"),
                             QStringLiteral("Enter a valid name without the / character"));
    case Reason::itemExists:
        return itemAlreadyExistsText();
    case Reason::notAFolder:
        return localizedText(
            QStringLiteral("«%1» больше не папка на устройстве").arg(itemName),
            QStringLiteral("“%1” is no longer a folder on the device").arg(itemName));
    case Reason::unsupportedAndroid:
        return localizedText(QStringLiteral("Для работы с устройством нужен Android 7.0 или новее"),
                             QStringLiteral("The device needs Android 7.0 or newer"));
    case Reason::connectionLost:
        return localizedText(
            QStringLiteral("Связь с устройством прервалась, ответ получен не полностью"),
            QStringLiteral(
                "The connection to the device broke off before its answer was complete"));
    case Reason::answerTooLong:
        // These four reasons reuse the description of an ADBRunLimitError or ADBServerError built
        // on the spot for the matching reason.
        return ADBRunLimitError(ADBRunLimitError::Reason::outputTooLarge).description();
    case Reason::noAnswer:
        return ADBRunLimitError(ADBRunLimitError::Reason::timedOut).description();
    case Reason::adbServerOutdated:
        return ADBServerError(ADBServerError::Reason::outdated).description();
    case Reason::adbPortTaken:
        return ADBServerError(ADBServerError::Reason::portTaken).description();
    case Reason::pairingCodeRejected:
        return localizedText(
            QStringLiteral("Телефон не принял код сопряжения. Проверьте шесть цифр или "
                           "откройте окно сопряжения на телефоне снова, чтобы получить новый код."),
            QStringLiteral("The phone did not accept the pairing code. Check the six digits, or "
                           "open the pairing window on the phone again for a new code."));
    case Reason::pairingRefused:
        return localizedText(
            QStringLiteral("Сопряжение не удалось. Проверьте код: он действует, только пока на "
                           "телефоне открыто окно «Подключение по коду». Если окно закрылось, "
                           "откройте его снова. Проверьте также IP-адрес и порт сопряжения и что "
                           "телефон в той же сети."),
            QStringLiteral("Pairing failed. Check the code: it is valid only while the phone "
                           "shows the Pair device with pairing code window; if that window has "
                           "closed, open it again for a new code. Also check the IP address, the "
                           "pairing port, and that the phone is on the same network."));
    case Reason::pairingUnreachable:
        return localizedText(
            QStringLiteral("Телефон не отвечает по этому адресу и порту сопряжения. Проверьте "
                           "их в окне «Подключение по коду» на телефоне и что телефон в той же "
                           "сети."),
            QStringLiteral("The phone does not answer at this address and pairing port. Check "
                           "them in the Pair device with pairing code window on the phone, and "
                           "that the phone is on the same network."));
    case Reason::invalidAddress:
        return localizedText(
            QStringLiteral("Введите IP-адрес отдельно, без двоеточия и порта, а каждый порт — "
                           "числом от 1 до 65535."),
            QStringLiteral("Enter the IP address on its own, without a colon and port, and each "
                           "port as a number from 1 to 65535."));
    case Reason::invalidPairingCode:
        return localizedText(QStringLiteral("Код сопряжения состоит из шести цифр."),
                             QStringLiteral("The pairing code has six digits."));
    case Reason::noWiFiAddress:
        return localizedText(
            QStringLiteral("Телефон не подключён к Wi\u2011Fi. Подключите его к той же сети, "
                           "что и компьютер, и повторите попытку."),
            QStringLiteral("The phone is not connected to Wi-Fi. Connect it to the same network "
                           "as the computer and try again."));
    default:
        // The empty result tells description to fall back to adb's message. Reasons such as
        // noSpace and permissionDenied take that path.
        return {};
    }
}

} // namespace

QString DeviceRepositoryError::description() const {
    // Byte counts are formatted only when called, which happens only in the two storage cases.
    const auto required = [this] { return formatByteCount(required_); };
    const auto available = [this] { return formatByteCount(available_); };
    switch (case_) {
    case Case::connectionFailed:
    case Case::commandFailed: {
        // The app's words, where it has some for the reason, come before adb's.
        if (const QString ownText = reasonDescription(reason_, itemName_); !ownText.isEmpty()) {
            return ownText;
        }
        if (!message_.trimmed().isEmpty()) {
            return message_;
        }
        // Reached when adb printed nothing or only whitespace and the reason has no own text.
        return unexplainedFailureDescription();
    }
    case Case::insufficientDeviceStorage:
        return localizedText(
            QStringLiteral("На устройстве недостаточно места. Требуется %1, доступно %2.")
                .arg(required(), available()),
            QStringLiteral("There is not enough space on the device. %1 is required, %2 is "
                           "available.")
                .arg(required(), available()));
    case Case::insufficientMacStorage: {
        // arg fills the phrase's first two placeholders with the required size, then the available
        // size.
        const QString message = localizedText(hostText(HostPhrase::insufficientStorageMessage));
        return message.arg(required(), available());
    }
    case Case::adbNotFound:
        return ADBLaunchError::executableMissing().description();
    case Case::noDevice:
        return localizedText(QStringLiteral("Устройство не найдено"),
                             QStringLiteral("Device not found"));
    case Case::itemAlreadyExists:
        return itemAlreadyExistsText();
    }
    // Reached only for a Case outside the enum.
    return {};
}

// Each result is a string literal, so the pointer stays valid for the whole program, independent
// of this object.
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

// A null result means the reason has no key of its own, and diagnosticCategory then uses the
// case's key. noAnswer shares "timeout" with timedOut, so logs cannot tell the two apart.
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
    case Reason::notAFolder:
        return "not_a_folder";
    case Reason::unsupportedAndroid:
        return "android_unsupported";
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
    case Reason::adbServerOutdated:
        return "adb_server_outdated";
    case Reason::adbPortTaken:
        return "adb_port_taken";
    case Reason::pairingCodeRejected:
        return "pairing_code_rejected";
    case Reason::pairingRefused:
        return "pairing_refused";
    case Reason::pairingUnreachable:
        return "pairing_unreachable";
    case Reason::invalidAddress:
        return "invalid_address";
    case Reason::invalidPairingCode:
        return "invalid_pairing_code";
    case Reason::noWiFiAddress:
        return "no_wifi_address";
    case Reason::hostUnreachable:
        // Logs before pairing came called a refused connection connection_failed; they still do.
        return nullptr;
    case Reason::answerTooLong:
        return "output_too_large";
    case Reason::noAnswer:
        return "timeout";
    }
    return nullptr;
}

} // namespace

// For example, connectionFailed with hostUnreachable logs "connection_failed", and commandFailed
// with other logs "command_failed". noDevice and the deviceNotFound reason both log
// "device_not_found", and itemAlreadyExists matches the itemExists reason's "item_exists".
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
    // Reached only for a Case outside the enum.
    return QStringLiteral("unknown");
}

DiagnosticFields DeviceRepositoryError::diagnosticFields() const {
    // Only the storage cases add fields, with the byte counts as decimal text, e.g. required_bytes
    // "1048576".
    if (case_ != Case::insufficientDeviceStorage && case_ != Case::insufficientMacStorage) {
        return {};
    }
    return {{QStringLiteral("required_bytes"), QString::number(required_)},
            {QStringLiteral("available_bytes"), QString::number(available_)}};
}

// Every stored field is compared. Two errors with the same case and reason but different adb
// output or item name are therefore unequal.
bool DeviceRepositoryError::operator==(const DeviceRepositoryError& other) const {
    return case_ == other.case_ && reason_ == other.reason_ && message_ == other.message_ &&
           itemName_ == other.itemName_ && required_ == other.required_ &&
           available_ == other.available_;
}
