/*
 * A QSettings file format that stores the settings map as one indented JSON object. Each value
 * keeps its type across a save and reload: booleans, integers, doubles, texts, dates, lists and
 * maps. toJson and fromJson convert values in both directions, recursing into lists and maps. JSON
 * has no date type, so dates travel as a one-key tagged object. typedJsonSettingsFormat registers
 * the reader and writer with QSettings once and returns the format to open stores with.
 */
#include "platform/TypedJsonSettingsFormat.h"

#include <QDateTime>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// JSON has no date type: a date is written as an object with this one key.
const QString dateTag = QStringLiteral("$date");

// Every integer type listed here is widened to qlonglong, so it reads back as a whole number.
// Types not listed fall through to QJsonValue::fromVariant.
QJsonValue toJson(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        // Dates are written in UTC with milliseconds. For example, a local 14:30:05.250 at UTC+2
        // is stored as a text ending in "T12:30:05.250Z".
        return QJsonObject{{dateTag, value.toDateTime().toUTC().toString(Qt::ISODateWithMs)}};
    case QMetaType::QStringList:
    // A QStringList goes through toList, so its elements are written as JSON strings and read back
    // as a QVariantList of texts.
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue& value) {
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // Only an object with exactly this one key, holding a text that parses as a date, reads
        // back as a date. {"$date": "x"}, or the tag next to another key, stays a map.
        if (object.size() == 1 && object.contains(dateTag) && object.value(dateTag).isString()) {
            const QDateTime date =
                QDateTime::fromString(object.value(dateTag).toString(), Qt::ISODateWithMs);
            if (date.isValid())
                return date;
        }
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    // Whole numbers come back as qlonglong, others as double.
    return value.toVariant();
}

} // namespace

bool readTypedJsonSettings(QIODevice& device, QSettings::SettingsMap& settings) {
    const QByteArray data = device.readAll();
    // An empty or whitespace-only file counts as a store with no settings, not as a parse error. A
    // file created before its first write therefore still loads.
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Invalid JSON, or a top-level value that is not an object, returns false, and QSettings
    // reports that as a format error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        settings.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeTypedJsonSettings(QIODevice& device, const QSettings::SettingsMap& settings) {
    QJsonObject object;
    for (auto it = settings.begin(); it != settings.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    // A short write counts as a failure as well.
    return device.write(data) == data.size();
}

QSettings::Format typedJsonSettingsFormat() {
    // The static makes the registration happen only on the first call; later calls return the same
    // format with the "json" file extension.
    static const QSettings::Format format = QSettings::registerFormat(
        QStringLiteral("json"), readTypedJsonSettings, writeTypedJsonSettings);
    return format;
}
