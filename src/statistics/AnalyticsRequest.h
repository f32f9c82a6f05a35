// The HTTP request of one statistics event: where it goes, its JSON body and its headers.
#pragma once

#include "statistics/AnalyticsEvent.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// The statistics service's site identifier for this application.
inline constexpr auto analyticsWebsiteID = "5e0c3b7a-91d4-4f2e-b6a8-1c7d9e2f0a34";
// A request waits at most 10 seconds for more data and lasts at most 60 seconds in all.
inline constexpr std::chrono::milliseconds analyticsIdleTimeout{10'000};
inline constexpr std::chrono::milliseconds analyticsRequestTimeout{60'000};

// What every event says about the sender, all coarse and shared by every user of a release.
struct AnalyticsSender {
    QString appVersion;
    // "14.5": major and minor version of the operating system.
    QString operatingSystemVersion;
    // "en" or "ru": the interface language.
    QString appLanguage;
    // The first of the system's preferred languages ("en-US"), "en" when there is none.
    QString preferredLanguage;
};

// https://stats.pavrel.app/api/send, or the address in PAVREL_STATS_URL.
QUrl statisticsEndpointURL();

// The operating system's major and minor version numbers joined by a point; a missing
// number counts as 0.
QString operatingSystemVersionText();

// {"type": "event", "payload": {...}}. Without a name it is a page view: no name and no data.
// The sender's app_version, macos and app_language override keys of the same name in `data`.
QByteArray analyticsRequestBody(const std::optional<QString>& name, const AnalyticsData& data,
                                const AnalyticsSender& sender);

// A POST to `endpoint` with the JSON content type and the product's user agent.
QNetworkRequest analyticsRequest(const QUrl& endpoint, const QString& appVersion);
