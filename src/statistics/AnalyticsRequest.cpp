/*
 * Assembles what a statistics post needs: the endpoint, the operating system version text, the
 * compact JSON body and the headers. The payload always carries the site identifier, host name, a
 * fixed url and title, and the preferred language. Only named events add a name and data, with the
 * sender's fields merged over the event's own data.
 */
#include "statistics/AnalyticsRequest.h"

#include "platform/StandardDirectories.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace {
constexpr auto defaultEndpoint = "https://stats.pavrel.app/api/send";

// QMap walks its keys in sorted order, and each value becomes a JSON string.
QJsonObject jsonObject(const AnalyticsData& data) {
    QJsonObject object;
    for (auto entry = data.cbegin(); entry != data.cend(); ++entry) {
        object.insert(entry.key(), entry.value());
    }
    return object;
}

// "12" → {12}, "6.1.0-rc" → {6, 1}: the leading whole numbers of a version text.
QList<int> leadingNumbers(const QString& version) {
    QList<int> numbers;
    // Stops at the first piece that is not a number. "6.1.0-rc" keeps 6 and 1 because "0-rc"
    // fails, and an empty text gives an empty list.
    for (const QString& piece : version.split(QLatin1Char('.'))) {
        bool isNumber = false;
        const int number = piece.toInt(&isNumber);
        if (!isNumber) {
            break;
        }
        numbers.append(number);
    }
    return numbers;
}
} // namespace

QUrl statisticsEndpointURL() {
    const QString overridden = qEnvironmentVariable("PAVREL_STATS_URL");
    // An unset or empty variable falls back to the built-in address.
    return QUrl(overridden.isEmpty() ? QString::fromLatin1(defaultEndpoint) : overridden);
}

QString operatingSystemVersionText() {
    const QOperatingSystemVersion system = QOperatingSystemVersion::current();
    QList<int> numbers;
    // A negative major version means Qt has no version for this system. A negative minor is raised
    // to 0, so major 14 with minor -1 gives "14.0".
    if (system.majorVersion() >= 0) {
        numbers = {system.majorVersion(), qMax(system.minorVersion(), 0)};
    } else {
        // Linux: Qt knows only the distribution's release ("12").
        numbers = leadingNumbers(QSysInfo::productVersion());
    }
    // value() gives 0 past the end, so an empty list gives "0.0" and {12} gives "12.0".
    return QString::number(numbers.value(0)) + QLatin1Char('.') + QString::number(numbers.value(1));
}

QByteArray analyticsRequestBody(const std::optional<QString>& name, const AnalyticsData& data,
                                const AnalyticsSender& sender) {
    QJsonObject payload{
        {QStringLiteral("website"), QString::fromLatin1(analyticsWebsiteID)},
        {QStringLiteral("hostname"), QString::fromLatin1(bundleIdentifier)},
        {QStringLiteral("url"), QStringLiteral("/app")},
        {QStringLiteral("title"), QStringLiteral("Pavrel")},
        {QStringLiteral("language"), sender.preferredLanguage},
    };
    if (name) {
        // Copied so the caller's data is untouched; insert replaces any key of the same name.
        AnalyticsData withSender = data;
        withSender.insert(QStringLiteral("app_version"), sender.appVersion);
        withSender.insert(QStringLiteral("macos"), sender.operatingSystemVersion);
        withSender.insert(QStringLiteral("app_language"), sender.appLanguage);
        payload.insert(QStringLiteral("name"), *name);
        payload.insert(QStringLiteral("data"), jsonObject(withSender));
    }
    const QJsonObject body{{QStringLiteral("type"), QStringLiteral("event")},
                           {QStringLiteral("payload"), payload}};
    // Compact output has no whitespace between tokens.
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QNetworkRequest analyticsRequest(const QUrl& endpoint, const QString& appVersion) {
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The header ends with the application's version after a slash.
    request.setRawHeader(
        "User-Agent",
        ("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Pavrel/" + appVersion).toUtf8());
    return request;
}
