#include "device/transfer/ItemsInProgress.h"

#include <QHash>

namespace {

// Main thread only, like every transfer. Counts, in case two transfers name the same item.
QHash<QString, int>& itemsInProgress() {
    static QHash<QString, int> items;
    return items;
}

QString keyOf(const QString& deviceID, const QString& path) {
    return deviceID + QLatin1Char('\n') + path;
}

} // namespace

ItemInProgress::ItemInProgress(QString deviceID, QString path) : key_(keyOf(deviceID, path)) {
    ++itemsInProgress()[key_];
}

ItemInProgress::~ItemInProgress() {
    if (--itemsInProgress()[key_] <= 0) {
        itemsInProgress().remove(key_);
    }
}

bool ItemInProgress::isInProgress(const QString& deviceID, const QString& path) {
    return itemsInProgress().contains(keyOf(deviceID, path));
}
