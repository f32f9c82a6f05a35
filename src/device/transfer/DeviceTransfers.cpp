/*
 * Holds what every transfer shares (runner, clock, owed clean-ups, media scans and a lifetime
 * token) and routes upload and download to their file or folder variants. Each entry settles owed
 * clean-ups first and closes its progress reporter on success and failure alike before rethrowing.
 * Folder transfers ask digestToolFor for a tool once, and verifiedPart checks a batch's copies,
 * recopies the ones that differ and drops from the batch those that still differ.
 */
#include "device/transfer/DeviceTransfers.h"

#include "device/commands/CommandStatus.h"
#include "device/model/DevicePath.h"
#include "device/transfer/CopyBatches.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"

#include <QFileInfo>

DeviceTransfers::DeviceTransfers(ADBCommandRunning& runner, Clock& clock, QString owedCleanupsFile)
    : runner_(runner), clock_(clock), owed_(std::move(owedCleanupsFile)), mediaScans_(runner),
      lifetime_(std::make_shared<const bool>(true)) {}

PollerContext DeviceTransfers::pollerContext(Progress progress) const {
    // Each poller gets its own shared reference to the lifetime token and the progress reporter.
    return {&clock_, lifetime_, std::move(progress)};
}

Task<void> DeviceTransfers::settleOwedCleanups(AndroidDevice device) {
    co_await runOwedCleanups(DeviceShell(runner_, device), owed_);
}

Task<TransferOutcome> DeviceTransfers::upload(QUrl localURL, QString remoteFolder, QString name,
                                              AndroidDevice device,
                                              std::optional<qint64> expectedBytes,
                                              TransferProgressHandler progress) {
    auto reporter = std::make_shared<MonotonicProgress>(std::move(progress));
    const QString localPath = localURL.toLocalFile();
    const DeviceShell shell(runner_, device);
    TransferOutcome outcome;
    std::exception_ptr failure;
    try {
        // Inside the try, so that a failure here still closes the reporter.
        co_await runOwedCleanups(shell, owed_);
        // An item whose attributes cannot be read is tried as a file; push then says why not.
        if (QFileInfo(localPath).isDir()) {
            outcome = co_await uploadFolder(localPath, remoteFolder, name, shell, expectedBytes,
                                            reporter);
        } else {
            outcome =
                co_await uploadFile(localPath, remoteFolder, name, shell, expectedBytes, reporter);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed before any rethrow, so the reporter ends the same way whether the transfer succeeded
    // or failed.
    reporter->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

Task<TransferOutcome> DeviceTransfers::download(DeviceFile file, QString finalPath,
                                                AndroidDevice device,
                                                std::optional<qint64> expectedBytes,
                                                TransferProgressHandler progress) {
    auto reporter = std::make_shared<MonotonicProgress>(std::move(progress));
    const DeviceShell shell(runner_, device);
    TransferOutcome outcome;
    std::exception_ptr failure;
    try {
        co_await runOwedCleanups(shell, owed_);
        // Decided from the caller's listing, not by asking the device again.
        if (file.isDirectory) {
            outcome = co_await downloadFolder(file, finalPath, shell, expectedBytes, reporter);
        } else {
            outcome = co_await downloadFile(file, finalPath, shell, expectedBytes, reporter);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    reporter->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

Task<std::optional<DigestTool>> DeviceTransfers::digestToolFor(DeviceShell shell, bool copies,
                                                               TransferOutcome& outcome) {
    // Returns no tool without touching verificationUnavailable, so the outcome reports a missing
    // tool only when verification was wanted and there is something to copy.
    if (!verifiesCopies_ || !copies) {
        co_return std::nullopt;
    }
    std::optional<DigestTool> tool = co_await remoteDigestTool(shell);
    outcome.verificationUnavailable = !tool;
    co_return tool;
}

Task<CopyBatch> DeviceTransfers::verifiedPart(DeviceShell shell, DigestTool tool, CopyBatch batch,
                                              QString batchFolder, Direction direction,
                                              TransferOutcome& outcome) {
    const bool isUpload = direction == Direction::upload;
    // CopyPair is local then device: on upload the source is local and the copy sits on the
    // device, and on download it is the other way round.
    const auto pairsOf = [&](const QList<BatchFile>& files) {
        QList<CopyPair> pairs;
        for (const BatchFile& file : files) {
            const QString copy = appendingPathComponent(batchFolder, file.name);
            pairs.append(isUpload ? CopyPair{file.source, copy} : CopyPair{copy, file.source});
        }
        return pairs;
    };
    const QList<CopyPair> pairs = pairsOf(batch.files);
    const QList<qsizetype> first = co_await differingCopies(shell, tool, pairs);
    QList<BatchFile> differing;
    QStringList sources;
    for (const qsizetype index : first) {
        differing.append(batch.files.at(index));
        sources.append(batch.files.at(index).source);
    }
    // Only the differing sources are copied again, in one push or pull; the trailing slash makes
    // the push destination a folder.
    if (!differing.isEmpty()) {
        if (isUpload) {
            checkStatus(co_await shell.push(sources, batchFolder + QLatin1Char('/')));
        } else {
            checkStatus(co_await shell.pull(sources, batchFolder));
        }
        const QList<CopyPair> differingPairs = pairsOf(differing);
        // These indices refer to the differing list, not to batch.files.
        const QList<qsizetype> again = co_await differingCopies(shell, tool, differingPairs);
        for (const qsizetype index : again) {
            const BatchFile& file = differing.at(index);
            outcome.notCopied.append(
                {file.relativePath, NotCopiedItem::Reason::verificationFailed});
            // downloadFolder counted the file among the copies from the plan, so it is taken back
            // here.
            --outcome.copied;
            // Matching by name is enough because names within one batch are unique.
            batch.files.removeIf([&](const BatchFile& kept) { return kept.name == file.name; });
        }
    }
    // Example: a batch of 5 where indices 1 and 3 differ and only the recopy of 1 still differs
    // leaves 4 files, adds 4 to verified and takes 1 from copied.
    outcome.verified += batch.files.size();
    co_return batch;
}
