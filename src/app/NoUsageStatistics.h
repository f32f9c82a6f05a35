// Records nothing: stands in until the statistics service is wired to the view models.
#pragma once

#include "statistics/UsageStatistics.h"

class NoUsageStatistics : public UsageStatistics {
public:
    void track(const AnalyticsEvent&) override {}
};
