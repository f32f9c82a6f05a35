#include "device/transfer/CopyVerification.h"

#include "async/OffMainThread.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"

#include <QFile>

namespace {

// "e3b0c442…b855  -": the digest before the name, which is "-" for standard input.
QList<QByteArray> digestsOf(const QByteArray& answer) {
    QList<QByteArray> digests;
    for (const QByteArray& line : answer.split('\n')) {
        if (!line.trimmed().isEmpty()) {
            digests.append(line.trimmed().split(' ').first().toLower());
        }
    }
    return digests;
}

QList<QByteArray> digestsOfFiles(QCryptographicHash::Algorithm algorithm,
                                 const QStringList& paths) {
    QList<QByteArray> digests;
    for (const QString& path : paths) {
        QFile file(path);
        QCryptographicHash hash(algorithm);
        const bool read = file.open(QIODevice::ReadOnly) && hash.addData(&file);
        digests.append(read ? hash.result().toHex() : QByteArray());
    }
    return digests;
}

} // namespace

Task<std::optional<DigestTool>> remoteDigestTool(DeviceShell shell) {
    const QString answer =
        decodedUTF8Lossy(co_await shell.runWhole(DeviceCommands::digestTool())).trimmed();
    const QList<DigestTool> tools{
        {QStringLiteral("sha256sum"), QCryptographicHash::Sha256},
        {QStringLiteral("sha1sum"), QCryptographicHash::Sha1},
        {QStringLiteral("md5sum"), QCryptographicHash::Md5},
    };
    for (const DigestTool& tool : tools) {
        if (answer == tool.command) {
            co_return tool;
        }
    }
    co_return std::nullopt;
}

Task<QList<QByteArray>> localDigests(QCryptographicHash::Algorithm algorithm, QStringList paths) {
    const std::function<QList<QByteArray>()> hashLocally = [algorithm, paths] {
        return digestsOfFiles(algorithm, paths);
    };
    co_return co_await OffMainThread<QList<QByteArray>>(hashLocally);
}

Task<QList<qsizetype>> differingCopies(DeviceShell shell, DigestTool tool, QList<CopyPair> pairs) {
    QStringList devicePaths;
    QStringList localPaths;
    for (const CopyPair& pair : pairs) {
        devicePaths.append(pair.devicePath);
        localPaths.append(pair.localPath);
    }
    const QList<QByteArray> local = co_await localDigests(tool.algorithm, localPaths);
    QList<QByteArray> remote;
    const qsizetype fixedLength = tool.command.size() + 8;
    for (const QStringList& group : DeviceCommands::batchesWithin(devicePaths, fixedLength)) {
        const ADBCommandResult result = co_await shell.run(
            DeviceCommands::withEndMarker(DeviceCommands::digests(tool.command, group)));
        // A file that cannot be read stops the run: what follows is unknown and differs.
        QList<QByteArray> digests =
            result.status == 0 ? digestsOf(wholeAnswer(result)) : QList<QByteArray>();
        digests.resize(group.size());
        remote.append(digests);
    }
    QList<qsizetype> differing;
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        if (local.at(index).isEmpty() || local.at(index) != remote.value(index)) {
            differing.append(index);
        }
    }
    co_return differing;
}

Task<bool> isProvenCopy(DeviceShell shell, DigestTool tool, CopyPair pair,
                        std::function<Task<void>()> copyAgain) {
    const QList<CopyPair> pairs{pair};
    const QList<qsizetype> first = co_await differingCopies(shell, tool, pairs);
    if (first.isEmpty()) {
        co_return true;
    }
    co_await copyAgain();
    const QList<qsizetype> again = co_await differingCopies(shell, tool, pairs);
    co_return again.isEmpty();
}
