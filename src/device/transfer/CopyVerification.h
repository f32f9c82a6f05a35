// Proof that what arrived is what left: digests of a copy on both sides, the device's for a
// whole batch in one command and the computer's off the main thread.
#pragma once

#include "async/Task.h"
#include "device/transfer/DeviceShell.h"

#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <functional>

#include <optional>

struct DigestTool {
    // The device's command.
    QString command;
    QCryptographicHash::Algorithm algorithm = QCryptographicHash::Sha256;
};

// The strongest digest tool the device offers; absent when it has none.
Task<std::optional<DigestTool>> remoteDigestTool(DeviceShell shell);

struct CopyPair {
    QString localPath;
    QString devicePath;
};
// The digests of local files in lower-case hex, computed off the main thread; empty for a file
// that cannot be read.
Task<QList<QByteArray>> localDigests(QCryptographicHash::Algorithm algorithm, QStringList paths);

// The indices of the pairs whose two files differ in digest. A file that cannot be read on
// either side counts as differing; a cut answer fails.
Task<QList<qsizetype>> differingCopies(DeviceShell shell, DigestTool tool, QList<CopyPair> pairs);
// Whether one copy equals its source, made once more by `copyAgain` when it does not.
Task<bool> isProvenCopy(DeviceShell shell, DigestTool tool, CopyPair pair,
                        std::function<Task<void>()> copyAgain);
