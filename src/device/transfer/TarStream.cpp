/*
 * Builds, checks and maps the tar streams that carry batches of small files down from the device.
 * streamBatches regroups copyBatches' batches so that each stream's quoted member list stays under
 * the command length limit and its bytes under largestStream. streamCommand turns one batch into a
 * shell command run from the folder. streamIsWhole checks the saved stream's tail for the end
 * marker, and streamedFiles tells the unpacker where each member of the batch is written.
 */
#include "device/transfer/TarStream.h"

#include "device/commands/DeviceCommands.h"
#include "device/commands/ShellQuoting.h"
#include "device/model/DevicePath.h"

#include <QFile>

namespace {

// Leading dashes stay names, not options.
QString memberName(const BatchFile& file) {
    return QStringLiteral("./") + file.relativePath;
}

// Every stream command starts by changing into the folder, so members are named relative to it,
// and tar writes the archive to standard output.
QString commandStart(const QString& folder) {
    // --no-recursion: an item that became a folder since the listing arrives as a folder entry,
    // which the unpacker refuses, rather than as everything below it.
    return QStringLiteral("cd ") + quote(folder) + QStringLiteral(" && tar -cf - --no-recursion");
}

} // namespace

QList<CopyBatch> streamBatches(const QList<BatchFile>& files) {
    QList<CopyBatch> batches;
    // Room for the folder, the marker and adb's framing.
    constexpr qsizetype longestMembers = DeviceCommands::longestCommand - 8 * 1024;
    // Each batch from copyBatches is split further, never merged, because a new streamed batch
    // always opens at its first file.
    for (const CopyBatch& pulled : copyBatches(files)) {
        qsizetype membersLength = 0;
        // Starting true forces a new batch for the first file, which also makes batches.last()
        // exist before the size test below reads it.
        bool opens = true;
        for (const BatchFile& file : pulled.files) {
            // The quoted member's UTF-8 bytes plus one for the separating space: a member quoted
            // into 10 bytes adds 11.
            const qsizetype length = quote(memberName(file)).toUtf8().size() + 1;
            // A file goes into the newly opened batch whatever its size, so a file larger than
            // largestStream still travels, alone in its batch.
            if (opens || membersLength + length > longestMembers ||
                batches.last().bytes + file.size > largestStream) {
                batches.append(CopyBatch{});
                membersLength = 0;
                opens = false;
            }
            membersLength += length;
            batches.last().files.append(file);
            batches.last().bytes += file.size;
        }
    }
    return batches;
}

// For members a and b this gives "{ cd <folder> && tar -cf - --no-recursion <./a> <./b>; }
// 2>/dev/null && echo <marker>". The group sends all error output away, and the marker prints only
// when the group exits with success.
QString streamCommand(const QString& folder, const CopyBatch& batch) {
    QString command = commandStart(folder);
    for (const BatchFile& file : batch.files) {
        command += QLatin1Char(' ') + quote(memberName(file));
    }
    return QStringLiteral("{ ") + command + QStringLiteral("; } 2>/dev/null && echo ") +
           DeviceCommands::endMarker();
}

// False when the file cannot be opened, is shorter than the marker with its newline, or cannot
// seek to where that tail starts.
bool streamIsWhole(const QString& archivePath) {
    const QByteArray marker = DeviceCommands::endMarker().toUtf8() + '\n';
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() < marker.size() ||
        !file.seek(file.size() - marker.size())) {
        return false;
    }
    return file.read(marker.size()) == marker;
}

ArchiveFiles streamedFiles(const CopyBatch& batch, const QString& batchFolder) {
    ArchiveFiles files;
    for (const BatchFile& file : batch.files) {
        files.insert(file.relativePath.toUtf8(),
                     {file.size, appendingPathComponent(batchFolder, file.name)});
    }
    return files;
}
