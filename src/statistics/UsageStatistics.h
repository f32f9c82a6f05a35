// The statistics calls that features make. The application's statistics object implements
// it; an event is dropped unless the user has agreed to send statistics.
#pragma once

#include "statistics/AnalyticsEvent.h"

class UsageStatistics {
public:
    virtual ~UsageStatistics() = default;

    virtual void track(const AnalyticsEvent& event) = 0;
};
