// Reading of the stat records behind folder listings and folder trees.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// "/sdcard/DCIM/a|b.jpg//regular file|3842100|1717334400\n": the path, "//", then type word,
// size and modification time. No path contains "//", so a path ends there even when a name
// holds a line feed or a bar.
struct StatRecord {
    QString path;
    QString typeWord;
    QString size;
    QString modifiedAt;

    bool operator==(const StatRecord&) const = default;
};

struct StatRecords {
    QList<StatRecord> records;
    // The text after the last whole record.
    QString rest;
};

// The whole records at the start of `text` whose paths lie below `folder`; reading stops at the
// first text that is not one.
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
