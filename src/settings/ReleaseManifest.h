// The release manifest on the product web site, {"version": "1.43", "date": "2024-05-01T…Z"},
// and the date line the update dialog shows for it.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

struct Release {
    QString version;
    std::optional<QString> date;
};

// Nothing when the data is not a JSON object with a text `version`, or when `date` is
// present and neither text nor null. Other members are ignored.
std::optional<Release> decodeRelease(const QByteArray& json);

// An internet date-time: date, time to the second and a zone ("Z" or "+03:00"). A date
// without a time, or fractions of a second, do not parse.
std::optional<QDateTime> parseReleaseDate(const QString& text);

// "released May 1, 2024" / "от 1 мая 2024 г." in the interface language and the system's
// time zone; nothing when there is no date or it does not parse.
std::optional<QString> releaseDateLine(const std::optional<QString>& date);
