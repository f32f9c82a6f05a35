/*
 * Decodes the release manifest's JSON into a Release, checks a date against a strict internet
 * date-time pattern, and turns a date that passes into the update dialog's line in Russian and
 * English.
 */
#include "settings/ReleaseManifest.h"

#include "interface/AppLanguageManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

std::optional<Release> decodeRelease(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue date = object.value(QStringLiteral("date"));
    // A missing or null date is accepted and stays nullopt, but {"version": "1.43", "date": 5} is
    // rejected as a whole.
    if (!version.isString() || !(date.isString() || date.isNull() || date.isUndefined())) {
        return std::nullopt;
    }
    Release release{version.toString(), std::nullopt};
    if (date.isString()) {
        release.date = date.toString();
    }
    return release;
}

std::optional<QDateTime> parseReleaseDate(const QString& text) {
    // The pattern alone decides the accepted shape. Qt::ISODate then checks that the numbers make
    // a real moment, so "2024-13-40T00:00:00Z" matches but comes back invalid.
    static const QRegularExpression internetDateTime(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(Z|[+-][0-9]{2}:[0-9]{2})$"));
    if (!internetDateTime.match(text).hasMatch()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed.isValid() ? std::optional(parsed) : std::nullopt;
}

std::optional<QString> releaseDateLine(const std::optional<QString>& date) {
    const std::optional<QDateTime> parsed = date ? parseReleaseDate(*date) : std::nullopt;
    if (!parsed) {
        return std::nullopt;
    }
    // The day is taken in the system's zone. "2024-05-01T23:30:00-05:00" is 04:30 UTC on 2 May, so
    // a system at UTC+3 shows 2 May.
    const QDate day = parsed->toLocalTime().date();
    // The long date of each locale without the weekday.
    const QLocale english(QStringLiteral("en_US"));
    const QLocale russian(QStringLiteral("ru_RU"));
    return localizedText(
        QStringLiteral("от ") + russian.toString(day, QStringLiteral("d MMMM yyyy 'г'.")),
        QStringLiteral("released ") + english.toString(day, QStringLiteral("MMMM d, yyyy")));
}
