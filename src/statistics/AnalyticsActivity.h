// The activity fields of `app_launched`: whether this is the first launch of the day and of
// the month, and how long ago the application was installed, in coarse buckets.
#pragma once

#include "statistics/AnalyticsEvent.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct AnalyticsActivity {
    // Local calendar day "yyyy-MM-dd" and month "yyyy-MM" of the launch, to be remembered as
    // the last active ones.
    QString day;
    QString month;
    // first_today, first_this_month and since_install.
    AnalyticsData fields;
};

// `now` and `installDate` are read in the system's time zone; the last active day and
// month are what was stored at the previous launch, if anything.
AnalyticsActivity analyticsActivity(const QDateTime& now,
                                    const std::optional<QString>& lastActiveDay,
                                    const std::optional<QString>& lastActiveMonth,
                                    const QDateTime& installDate);

// "0" below one day, then "1-7", "8-30", "31-90" and "90+".
QString sinceInstallBucket(qint64 days);
