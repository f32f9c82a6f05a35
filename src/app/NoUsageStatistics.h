// Records nothing: stands in until the statistics service is wired to the view models.
#pragma once

#include "diagnostics/UsageStatistics.h"

class NoUsageStatistics : public UsageStatistics {
public:
    void deviceConnected(const QString&) override {}
    void wifiDeviceAdded() override {}
    void fileOperation(const QString&) override {}
    void favoriteAdded() override {}
};
