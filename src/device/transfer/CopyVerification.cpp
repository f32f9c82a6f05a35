/*
 * Decides whether copies match their sources by comparing digests taken on both sides. The
 * device's tool is picked from the name it answers with. Its digests come from commands over
 * groups of paths, while the local files are hashed at the same time on a pool thread. Each answer
 * is parsed against the paths it must name, and the indices that differ drive a single extra copy
 * in isProvenCopy.
 */
#include "device/transfer/CopyVerification.h"

#include "async/OffMainThread.h"
#include "async/Spawn.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// "e3b0c442…b855  /sdcard/DCIM/a.jpg\n" for each path, in order; a file that cannot be read has
// no line. A name may hold a line feed, so each line is read as the one of the path it must name.
QList<QByteArray> digestsOf(const QByteArray& answer, const QStringList& paths,
                            qsizetype digestLength) {
    // Anchored, so one non-hex byte rejects the digest.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]*$"));
    QList<QByteArray> digests;
    // Advances only past a line that matched, so when a file had no line, the next path is looked
    // for at the same place.
    qsizetype position = 0;
    for (const QString& path : paths) {
        const QByteArray digest = answer.mid(position, digestLength);
        // Comparing the whole tail, line feed included, keeps a name that holds a line feed from
        // being read as a shorter one.
        const QByteArray rest = "  " + path.toUtf8() + '\n';
        if (digest.size() == digestLength && hex.match(QLatin1String(digest)).hasMatch() &&
            answer.mid(position + digestLength, rest.size()) == rest) {
            // Lower-cased to compare with the local toHex digests.
            digests.append(digest.toLower());
            // With Sha256, the line for /sdcard/a is 64 + 2 + 9 + 1 = 76 bytes, and the position
            // moves on by that much.
            position += digestLength + rest.size();
        } else {
            // An empty digest never equals a local one, so this path counts as differing.
            digests.append(QByteArray());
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
        // A failed open and a failed read both give an empty digest rather than an exception.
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
    // The computer hashes its copies while the phone hashes the sources.
    Task<QList<QByteArray>> hashing = localDigests(tool.algorithm, localPaths);
    // Spawned before the device commands so that local hashing overlaps them.
    const TaskHandle<QList<QByteArray>> localHashing = spawn(std::move(hashing));
    // Hex takes two characters per byte: Sha256's 32 bytes give 64.
    const qsizetype digestLength = QCryptographicHash::hashLength(tool.algorithm) * 2;
    QList<QByteArray> remote;
    // The length each group's command needs beyond its paths: the tool's name plus a fixed
    // allowance.
    const qsizetype fixedLength = tool.command.size() + 32;
    for (const QStringList& group : DeviceCommands::batchesWithin(devicePaths, fixedLength)) {
        const QByteArray answer =
            co_await shell.runWhole(DeviceCommands::digests(tool.command, group));
        remote.append(digestsOf(answer, group, digestLength));
    }
    const QList<QByteArray> local = co_await localHashing;
    QList<qsizetype> differing;
    for (qsizetype index = 0; index < pairs.size(); ++index) {
        // value() gives an empty digest past the end of remote, so a short remote list also counts
        // as differing.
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
    // Checked once more after the recopy; a second mismatch is final.
    co_await copyAgain();
    const QList<qsizetype> again = co_await differingCopies(shell, tool, pairs);
    co_return again.isEmpty();
}
