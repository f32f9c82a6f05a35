// Remembers the usage events a view model records.
#pragma once

#include "diagnostics/UsageStatistics.h"

#include <QStringList>

// Each override appends one line made of the event name and any argument, so tests can compare the
// whole sequence in order.
class RecordingStatistics : public UsageStatistics {
public:
    // The list is public so tests compare it directly.
    QStringList events;

    void deviceConnected(const QString& method) override {
        events.append(QStringLiteral("deviceConnected ") + method);
    }
    void wifiDeviceAdded() override { events.append(QStringLiteral("wifiDeviceAdded")); }
    void fileOperation(const QString& operation) override {
        events.append(QStringLiteral("fileOperation ") + operation);
    }
    void favoriteAdded() override { events.append(QStringLiteral("favoriteAdded")); }
};
