// Remembers the usage events a view model records, as "name key=value …".
#pragma once

#include "statistics/UsageStatistics.h"

#include <QStringList>

class RecordingStatistics : public UsageStatistics {
public:
    QStringList events;

    void track(const AnalyticsEvent& event) override {
        QString line = event.name();
        for (auto field = event.data().begin(); field != event.data().end(); ++field) {
            line += QLatin1Char(' ') + field.key() + QLatin1Char('=') + field.value();
        }
        events.append(line);
    }
};
