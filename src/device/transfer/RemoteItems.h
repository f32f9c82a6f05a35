// What the transfers ask of the device's side: the tree below a folder, sizes for progress, this
// app's temporary items and their removal, which runs in a fresh task. Putting copies in place is
// RemoteReplacement's.
#pragma once

#include "async/Task.h"
#include "device/commands/StatLineParser.h"
#include "device/transfer/DeviceShell.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class OwedCleanups;

// The bytes of the files in a folder together, for progress; 0 when unknown.
Task<qint64> remoteFolderBytes(DeviceShell shell, QString folder);
// Disk usage of a file or folder in bytes, for progress; 0 when it cannot be measured.
Task<qint64> remoteDiskUsage(DeviceShell shell, QString path);

// What stands at a path, and everything below it when it is a folder.
struct RemoteItem {
    enum class Kind { folder, other, nothing };
    Kind kind = Kind::nothing;
    // The device's clock when it answered, in seconds since 1970; absent when unreadable.
    std::optional<double> deviceNow;
    // Folders first, then by relative path.
    QList<RemoteDirectoryEntry> entries;
    // The relative paths of the entries that are symbolic links (listed as files of their own
    // size).
    QSet<QString> links;
    // The relative paths of pipes, sockets and devices: no copy of one means anything, and
    // reading a pipe waits for ever.
    QSet<QString> specialFiles;
};
Task<RemoteItem> inspectRemoteItem(DeviceShell shell, QString root);
// The tree below a folder; anything but a folder there fails.
Task<RemoteItem> listRemoteTree(DeviceShell shell, QString root);

// What a device path leads to, links followed.
struct RemoteTarget {
    enum class Kind { file, folder, other };
    Kind kind = Kind::other;
    qint64 size = 0;
    // Seconds since 1970; absent when unreadable.
    std::optional<double> modifiedAt;
};
// The targets of the links among the paths below root, by path; links that lead nowhere are
// absent. A cut answer fails.
Task<QHash<QString, RemoteTarget>> remoteLinkTargets(DeviceShell shell, QString root,
                                                     QStringList paths);
// What the path leads to; absent when nothing readable is there. A cut answer fails.
Task<std::optional<RemoteTarget>> remoteTarget(DeviceShell shell, QString path);

// Leftovers of earlier transfers of this app: removable temporary items that no transfer of
// this process uses and that nobody has written to for a while (another window of the app may
// be copying into the same folder).
QStringList leftoversAmong(const QList<RemoteDirectoryEntry>& entries, const QString& deviceID,
                           std::optional<double> deviceNow);
// The leftovers directly inside a folder (none when it is missing).
Task<QStringList> remoteLeftoversIn(DeviceShell shell, QString folder);
// True when a relative path names one of this app's temporary items or lies inside one.
bool liesInTemporaryItem(const QString& relativePath);

// Removes exactly these temporary items; when the device cannot be reached, the removal is
// owed and runs once it answers again. Never fails.
Task<void> removeTemporaryItems(DeviceShell shell, OwedCleanups& owed, QString folder,
                                QStringList paths);
// Runs every clean-up owed to this device; what still cannot run stays owed. Never fails.
Task<void> runOwedCleanups(DeviceShell shell, OwedCleanups& owed);
