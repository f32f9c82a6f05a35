// Reading of the stat records behind folder listings, folder trees and searches.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// "/sdcard/DCIM/a|b.jpg//-rw-rw----|3842100|1717334400\n": the path, "//", then the mode as ls
// writes it, size and modification time in seconds. No path contains "//", so a path ends there
// even when a name holds a line feed or a bar. find's -printf writes the time with a dot and the
// nanoseconds ("1717334400.5000" for 5,000 of them: toybox leaves out their leading zeros), so
// only the whole seconds before a dot are taken.
struct StatRecord {
    enum class Kind { file, folder, link, other };

    QString path;
    // "drwxrwx--x"; its first letter says the kind.
    QString mode;
    QString size;
    QString modifiedAt;

    Kind kind() const;
    bool operator==(const StatRecord&) const = default;
};

// The kind by the mode's first letter, as stat's %A and find's %M write it.
StatRecord::Kind kindOfMode(QStringView mode);

struct StatRecords {
    QList<StatRecord> records;
    // The text after the last whole record.
    QString rest;
};

// The whole records at the start of `text` whose paths lie below `folder`, or are `folder`
// itself; reading stops at the first text that is not one.
StatRecords parseStatRecords(const QString& text, const QString& folder);

// A listing's entry; none for "." and "..".
std::optional<DeviceFile> deviceFileOf(const StatRecord& record);

struct RemoteDirectoryEntry {
    QString path;
    // Relative to the tree's root, without a leading "/".
    QString relativePath;
    bool isDirectory = false;
    qint64 size = 0;
    // Seconds since 1970; absent when unreadable.
    std::optional<double> modifiedAt;

    bool operator==(const RemoteDirectoryEntry&) const = default;
};

// An item below root (given without a trailing "/") with a numeric size; none otherwise.
std::optional<RemoteDirectoryEntry> treeEntryOf(const StatRecord& record, const QString& root);

// The prefix every path below `folder` starts with: the folder and one "/".
QString pathPrefixBelow(const QString& folder);
