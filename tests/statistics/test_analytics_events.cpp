// Usage events: each case's name and data, the item-count buckets, and the activity fields
// of a launch (first of the day and month, days since the installation).
#include "statistics/AnalyticsActivity.h"
#include "statistics/AnalyticsEvent.h"

#include <gtest/gtest.h>

namespace {

// Pairs a built event with the name and data map it must report. An empty {} means the event
// carries no fields.
struct EventCase {
    const char* reason;
    AnalyticsEvent event;
    QString name;
    AnalyticsData data;
};

TEST(AnalyticsEvents, eachCaseHasItsNameAndData) {
    // Item counts go in raw and come back bucketed: 3 becomes "2-10", 1 stays "1" and 500 becomes
    // "100+".
    const EventCase cases[] = {
        {"launch data comes later", AnalyticsEvent::appLaunched(), "app_launched", {}},
        {"wifi",
         AnalyticsEvent::deviceConnected(AnalyticsConnectionMethod::wifi),
         "device_connected",
         {{"method", "wifi"}}},
        {"usb",
         AnalyticsEvent::deviceConnected(AnalyticsConnectionMethod::usb),
         "device_connected",
         {{"method", "usb"}}},
        {"upload",
         AnalyticsEvent::transferFinished(AnalyticsTransferDirection::upload, 3,
                                          AnalyticsTransferOutcome::completed),
         "transfer_finished",
         {{"direction", "upload"}, {"items", "2-10"}, {"outcome", "completed"}}},
        {"download",
         AnalyticsEvent::transferFinished(AnalyticsTransferDirection::download, 1,
                                          AnalyticsTransferOutcome::stopped),
         "transfer_finished",
         {{"direction", "download"}, {"items", "1"}, {"outcome", "stopped"}}},
        {"cancelled",
         AnalyticsEvent::transferFinished(AnalyticsTransferDirection::download, 500,
                                          AnalyticsTransferOutcome::cancelled),
         "transfer_finished",
         {{"direction", "download"}, {"items", "100+"}, {"outcome", "cancelled"}}},
        {"new folder",
         AnalyticsEvent::fileOperation(AnalyticsFileOperation::createFolder),
         "file_operation",
         {{"operation", "create_folder"}}},
        {"deletion",
         AnalyticsEvent::fileOperation(AnalyticsFileOperation::deletion),
         "file_operation",
         {{"operation", "delete"}}},
        {"rename",
         AnalyticsEvent::fileOperation(AnalyticsFileOperation::rename),
         "file_operation",
         {{"operation", "rename"}}},
        {"setting",
         AnalyticsEvent::settingChanged("theme", "dark"),
         "setting_changed",
         {{"setting", "theme"}, {"value", "dark"}}},
        {"wifi added", AnalyticsEvent::wifiDeviceAdded(), "wifi_device_added", {}},
        {"preview", AnalyticsEvent::photoPreviewOpened(), "photo_preview_opened", {}},
        {"map", AnalyticsEvent::photoMapOpened(), "photo_map_opened", {}},
        {"favourite", AnalyticsEvent::favoriteAdded(), "favorite_added", {}},
        {"export", AnalyticsEvent::diagnosticsExported(), "diagnostics_exported", {}},
    };
    for (const EventCase& eventCase : cases) {
        // The reason is shown with any failing expectation, so the failing case can be found
        // without an index.
        SCOPED_TRACE(eventCase.reason);
        EXPECT_EQ(eventCase.event.name(), eventCase.name);
        EXPECT_EQ(eventCase.event.data(), eventCase.data);
    }
}

TEST(AnalyticsEvents, itemCountsFallIntoCoarseBuckets) {
    // The buckets' edges are 1/2, 10/11 and 100/101. A count of 0 also reports "1".
    const std::pair<qint64, const char*> cases[] = {
        {0, "1"},       {1, "1"},        {2, "2-10"},   {10, "2-10"},
        {11, "11-100"}, {100, "11-100"}, {101, "100+"}, {1'000'000, "100+"},
    };
    for (const auto& [count, bucket] : cases) {
        EXPECT_EQ(itemCountBucket(count), bucket) << count;
    }
}

// A fixed launch time in local time, shared by the activity tests, so calendar days follow the
// local clock.
const QDateTime launchTime(QDate(2024, 5, 1), QTime(9, 30), Qt::LocalTime);

TEST(AnalyticsActivityFields, daysSinceInstallationFallIntoCoarseBuckets) {
    // The edges are 0/1, 7/8, 30/31 and 90/91. A negative value, an installation after the launch,
    // also reports "0".
    const std::pair<qint64, const char*> cases[] = {
        {-3, "0"},    {0, "0"},      {1, "1-7"},    {7, "1-7"},  {8, "8-30"},
        {30, "8-30"}, {31, "31-90"}, {90, "31-90"}, {91, "90+"}, {4000, "90+"},
    };
    for (const auto& [daysAgo, bucket] : cases) {
        const AnalyticsActivity activity =
            analyticsActivity(launchTime, std::nullopt, std::nullopt, launchTime.addDays(-daysAgo));
        EXPECT_EQ(activity.fields.value("since_install"), bucket) << daysAgo;
    }
}

TEST(AnalyticsActivityFields, countsCalendarDaysNotSpansOfTwentyFourHours) {
    // Late last evening is yesterday, though fewer than 24 hours have passed.
    const QDateTime lateYesterday(QDate(2024, 4, 30), QTime(23, 50), Qt::LocalTime);
    // Calendar dates are compared: an installation late on the previous evening, under ten hours
    // before launch, still counts as one day.
    EXPECT_EQ(analyticsActivity(launchTime, {}, {}, lateYesterday).fields.value("since_install"),
              "1-7");
    const QDateTime earlyToday(QDate(2024, 5, 1), QTime(0, 5), Qt::LocalTime);
    EXPECT_EQ(analyticsActivity(launchTime, {}, {}, earlyToday).fields.value("since_install"), "0");
}

TEST(AnalyticsActivityFields, firstOfTheDayAndMonthCompareWithTheLastActiveOnes) {
    struct Case {
        const char* reason;
        std::optional<QString> lastDay;
        std::optional<QString> lastMonth;
        const char* firstToday;
        const char* firstThisMonth;
    };
    // The stored day and month strings compare as whole strings. A same-looking date from another
    // year therefore counts as new for both the day and the month.
    const Case cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, "true", "true"},
        {"same day", "2024-05-01", "2024-05", "false", "false"},
        {"earlier day of the month", "2024-04-30", "2024-05", "true", "false"},
        {"earlier month", "2024-04-30", "2024-04", "true", "true"},
        {"same date of another year", "2023-05-01", "2023-05", "true", "true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const AnalyticsActivity activity =
            analyticsActivity(launchTime, c.lastDay, c.lastMonth, launchTime);
        EXPECT_EQ(activity.day, "2024-05-01");
        EXPECT_EQ(activity.month, "2024-05");
        // fields holds exactly these three keys, with "true"/"false" strings. since_install is "0"
        // because the installation time equals the launch time.
        EXPECT_EQ(activity.fields, (AnalyticsData{{"first_today", c.firstToday},
                                                  {"first_this_month", c.firstThisMonth},
                                                  {"since_install", "0"}}));
    }
}

} // namespace
