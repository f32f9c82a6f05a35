/*
 * Builds two failure texts in Russian and English, and localizedText picks one by the interface
 * language at call time.
 */
#include "device/transfer/TransferMessages.h"

#include "interface/AppLanguageManager.h"

QString incompleteTransferMessage() {
    return localizedText(QStringLiteral("Файл передан не полностью"),
                         QStringLiteral("The file transfer is incomplete"));
}

QString notAFolderMessage(const QString& name) {
    return localizedText(QStringLiteral("«%1» больше не папка на устройстве").arg(name),
                         QStringLiteral("“%1” is no longer a folder on the device").arg(name));
}
