#include "device/transfer/TransferMessages.h"

#include "interface/AppLanguageManager.h"

QString incompleteTransferMessage() {
    return localizedText(QStringLiteral("Файл передан не полностью"),
                         QStringLiteral("The file transfer is incomplete"));
}
