/*
 * Derives the launch's local day and month texts, then the three activity fields by comparing them
 * with the stored last-active values and counting calendar days since install.
 */
#include "statistics/AnalyticsActivity.h"

#include <QLocale>

namespace {
QString booleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

AnalyticsActivity analyticsActivity(const QDateTime& now,
                                    const std::optional<QString>& lastActiveDay,
                                    const std::optional<QString>& lastActiveMonth,
                                    const QDateTime& installDate) {
    const QDate today = now.toLocalTime().date();
    AnalyticsActivity activity;
    // The C locale keeps the digits ASCII whatever the system locale, so a stored day compares
    // equal to the same day at a later launch.
    activity.day = QLocale::c().toString(today, QStringLiteral("yyyy-MM-dd"));
    // The first seven characters of "yyyy-MM-dd" are "yyyy-MM".
    activity.month = activity.day.left(7);
    // Counts calendar days, so an install late on the previous day counts as 1 even if fewer than
    // 24 hours have passed. An install date later than now gives a negative count.
    const qint64 daysSinceInstall = installDate.toLocalTime().date().daysTo(today);
    activity.fields = {
        {QStringLiteral("first_today"), booleanText(lastActiveDay != activity.day)},
        {QStringLiteral("first_this_month"), booleanText(lastActiveMonth != activity.month)},
        {QStringLiteral("since_install"), sinceInstallBucket(daysSinceInstall)},
    };
    return activity;
}

QString sinceInstallBucket(qint64 days) {
    // Covers 0 and negative counts.
    if (days < 1) {
        return QStringLiteral("0");
    }
    if (days <= 7) {
        return QStringLiteral("1-7");
    }
    if (days <= 30) {
        return QStringLiteral("8-30");
    }
    if (days <= 90) {
        return QStringLiteral("31-90");
    }
    return QStringLiteral("90+");
}
