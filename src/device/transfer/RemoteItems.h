// What the transfers ask of the device's side: sizes of copies, the tree below a folder, and
// the steps that must not be interrupted half way (swap, removal, media scan), each of which
// runs in a fresh task.
#pragma once

#include "async/Task.h"
#include "device/commands/StatLineParser.h"
#include "device/transfer/DeviceShell.h"

#include <QList>
#include <QString>

#include <optional>

// The byte size of a file; absent when it cannot be measured.
Task<std::optional<qint64>> remoteFileSize(DeviceShell shell, QString path);
// Disk usage of a file or folder in bytes; 0 when it cannot be measured.
Task<qint64> remoteDiskUsage(DeviceShell shell, QString path);
// Everything below root, folders first; a cut or failed listing fails with commandFailed.
Task<QList<RemoteDirectoryEntry>> listRemoteTree(DeviceShell shell, QString root);

Task<void> swapIntoPlace(DeviceShell shell, QString temporary, QString final, QString backup);
// Best effort: the transfer reports the error that stopped it, not this one.
Task<void> removeRemoteTemporaryItem(DeviceShell shell, QString path);
// Tells the gallery about new files below shared storage; failures are ignored.
Task<void> requestMediaScan(DeviceShell shell, QString path);
