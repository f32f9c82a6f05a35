/*
 * Reads the stat records that listings, trees and searches print, and turns them into DeviceFile
 * and RemoteDirectoryEntry values. parseStatRecords walks the text one record at a time and
 * returns the unread remainder in rest. The kind comes from the mode's first letter through
 * kindOfMode.
 */
#include "device/commands/StatLineParser.h"

#include "device/commands/TextDecoding.h"
#include "device/model/DevicePath.h"

#include <QStringList>

namespace {

const QString recordSeparator = QStringLiteral("//");

} // namespace

QString pathPrefixBelow(const QString& folder) {
    // "/" stays "/", and "/sdcard" becomes "/sdcard/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

StatRecords parseStatRecords(const QString& text, const QString& folder) {
    const QString prefix = pathPrefixBelow(folder);
    // The folder's own record, its path right before the separator: no name below it starts
    // with "/".
    const QString ownRecord = folder + recordSeparator;
    StatRecords result;
    qsizetype position = 0;
    // Each record must start with the prefix; the first one that does not ends the reading.
    while (QStringView(text).sliced(position).startsWith(prefix)) {
        // The search for "//" begins after the prefix, so the prefix's own slash is never taken.
        // For "/sdcard/DCIM/a|b.jpg//..." under "/sdcard/DCIM", it finds the "//" after "a|b.jpg".
        const qsizetype separator = QStringView(text).sliced(position).startsWith(ownRecord)
                                        ? position + folder.size()
                                        : text.indexOf(recordSeparator, position + prefix.size());
        // The fields hold no line feed, so the first one after the separator ends the record, even
        // when the name contains one.
        const qsizetype end =
            separator < 0 ? -1
                          : text.indexOf(QLatin1Char('\n'), separator + recordSeparator.size());
        // When the separator or the line feed is missing, the record is cut off; it stays in rest.
        if (end < 0) {
            break;
        }
        const qsizetype fieldsStart = separator + recordSeparator.size();
        const QStringList fields = text.mid(fieldsStart, end - fieldsStart).split(QLatin1Char('|'));
        // Reading stops at a record with an empty name after the prefix, or at one whose fields
        // are not exactly mode, size and time.
        if (fields.size() != 3 || separator == position + prefix.size()) {
            break;
        }
        result.records.append({text.mid(position, separator - position), fields.at(0), fields.at(1),
                               fields.at(2).section(QLatin1Char('.'), 0, 0)});
        position = end + 1;
    }
    // This holds a cut-off record or whatever text follows the records.
    result.rest = text.mid(position);
    return result;
}

// '-' is a file, 'd' a folder and 'l' a link; any other letter, or an empty mode, counts as other.
StatRecord::Kind kindOfMode(QStringView mode) {
    if (mode.startsWith(QLatin1Char('-'))) {
        return StatRecord::Kind::file;
    }
    if (mode.startsWith(QLatin1Char('d'))) {
        return StatRecord::Kind::folder;
    }
    return mode.startsWith(QLatin1Char('l')) ? StatRecord::Kind::link : StatRecord::Kind::other;
}

StatRecord::Kind StatRecord::kind() const {
    return kindOfMode(mode);
}

std::optional<DeviceFile> deviceFileOf(const StatRecord& record) {
    DeviceFile file;
    file.path = record.path;
    file.name = lastPathComponent(file.path);
    // Entries named "." or ".." give no entry at all.
    if (file.name == QLatin1String(".") || file.name == QLatin1String("..")) {
        return std::nullopt;
    }
    file.isDirectory = record.kind() == StatRecord::Kind::folder;
    // Fractional seconds are rounded to milliseconds in UTC; an unreadable time leaves modifiedAt
    // unset.
    if (const auto seconds = parseDecimalNumber(record.modifiedAt)) {
        file.modifiedAt = QDateTime::fromMSecsSinceEpoch(qRound64(*seconds * 1000.0), Qt::UTC);
    }
    // Folders get no size.
    if (!file.isDirectory) {
        file.size = parseDecimalInteger(record.size);
    }
    return file;
}

std::optional<RemoteDirectoryEntry> treeEntryOf(const StatRecord& record, const QString& root) {
    const auto size = parseDecimalInteger(record.size);
    const QString prefix = pathPrefixBelow(root);
    // There is no entry when the size is not an integer, when the path lies outside root, or when
    // the path is just the prefix.
    if (!size || !record.path.startsWith(prefix) || record.path.size() == prefix.size()) {
        return std::nullopt;
    }
    RemoteDirectoryEntry entry;
    entry.path = record.path;
    // "/sdcard/DCIM/a.jpg" under root "/sdcard" gives "DCIM/a.jpg".
    entry.relativePath = entry.path.mid(prefix.size());
    entry.isDirectory = record.kind() == StatRecord::Kind::folder;
    entry.size = *size;
    entry.modifiedAt = parseDecimalNumber(record.modifiedAt);
    return entry;
}
