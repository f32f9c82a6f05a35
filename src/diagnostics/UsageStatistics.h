// The anonymous usage events that features record. The statistics service implements it and
// drops every event unless the user has agreed to send them.
#pragma once

#include <QString>

class UsageStatistics {
public:
    virtual ~UsageStatistics() = default;

    // `method` is "usb" or "wifi".
    virtual void deviceConnected(const QString& method) = 0;
    virtual void wifiDeviceAdded() = 0;
    // `operation` is "create_folder", "rename" or "delete".
    virtual void fileOperation(const QString& operation) = 0;
    virtual void favoriteAdded() = 0;
};
