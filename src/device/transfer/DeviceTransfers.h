// Copies between the computer and a device with adb push and pull: single files and folder
// trees. Nothing appears half-written under a final name: each copy waits under a hidden
// temporary name beside its destination and is put in place only once it is complete. A
// clean-up that cannot reach the device is owed and runs before the next transfer; leftovers of
// earlier transfers in the destination folder are tidied.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Clock.h"
#include "device/commands/StatLineParser.h"
#include "device/model/AndroidDevice.h"
#include "device/model/DeviceFile.h"
#include "device/model/TransferOutcome.h"
#include "device/model/TransferProgress.h"
#include "device/transfer/CopyVerification.h"
#include "device/transfer/DeviceShell.h"
#include "device/transfer/MediaScans.h"
#include "device/transfer/OwedCleanups.h"
#include "device/transfer/RemoteReplacement.h"
#include "device/transfer/TransferPollers.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class MonotonicProgress;
struct BatchFile;
struct CopyBatch;

class DeviceTransfers {
public:
    // `clock` paces the progress pollers; tests hand in a manual one. Owed clean-ups are kept
    // in `owedCleanupsFile`.
    DeviceTransfers(ADBCommandRunning& runner, Clock& clock, QString owedCleanupsFile);
    DeviceTransfers(const DeviceTransfers&) = delete;
    DeviceTransfers& operator=(const DeviceTransfers&) = delete;

    // The local file or folder at localURL becomes remoteFolder/name.
    Task<TransferOutcome> upload(QUrl localURL, QString remoteFolder, QString name,
                                 AndroidDevice device, std::optional<qint64> expectedBytes,
                                 TransferProgressHandler progress);
    // The device file or folder becomes the local item at finalPath.
    Task<TransferOutcome> download(DeviceFile file, QString finalPath, AndroidDevice device,
                                   std::optional<qint64> expectedBytes,
                                   TransferProgressHandler progress);
    // Runs the clean-ups owed to the device, if any; never fails.
    Task<void> settleOwedCleanups(AndroidDevice device);
    // Whether folder transfers prove each copy equal to its source by digest.
    void setVerifiesCopies(bool verifies) { verifiesCopies_ = verifies; }

private:
    using Progress = std::shared_ptr<MonotonicProgress>;

    Task<TransferOutcome> uploadFile(QString localPath, QString remoteFolder, QString name,
                                     DeviceShell shell, std::optional<qint64> expectedBytes,
                                     Progress progress);
    Task<TransferOutcome> uploadFolder(QString localPath, QString remoteFolder, QString name,
                                       DeviceShell shell, std::optional<qint64> expectedBytes,
                                       Progress progress);
    // Copies a batch into batchFolder while a poller reports its growth.
    Task<void> pushBatch(DeviceShell shell, const CopyBatch& batch, QString batchFolder,
                         qint64 done, qint64 total, Progress progress);
    // Checks a pushed batch (its digests too when `digestTool` is given) and moves it into
    // place; takes its arguments by value, since it runs beside the next batch's push.
    Task<void> placeBatch(DeviceShell shell, CopyBatch batch, QString batchFolder,
                          std::optional<DigestTool> digestTool, TransferOutcome& outcome);
    // Checks the batch's copies in batchFolder and moves those that pass into place.
    Task<void> placeChecked(DeviceShell shell, QString batchFolder, QList<BatchFile> files,
                            QList<RemoteReplacement::Move> moves, QString tool,
                            TransferOutcome& outcome);
    Task<TransferOutcome> downloadFile(DeviceFile file, QString finalPath, DeviceShell shell,
                                       std::optional<qint64> expectedBytes, Progress progress);
    Task<TransferOutcome> downloadFolder(DeviceFile file, QString finalPath, DeviceShell shell,
                                         std::optional<qint64> expectedBytes, Progress progress);
    Task<void> downloadBatch(DeviceShell shell, const CopyBatch& batch, QString batchFolder,
                             qint64 done, qint64 total, Progress progress,
                             const std::optional<DigestTool>& digestTool, TransferOutcome& outcome);
    // The batch's files, read from below the device folder, as one tar stream, then put in
    // place; false, with the batch folder empty, when the stream failed.
    Task<bool> streamBatch(DeviceShell shell, QString folder, const CopyBatch& batch,
                           QString batchFolder, qint64 done, qint64 total, Progress progress,
                           const std::optional<DigestTool>& digestTool, TransferOutcome& outcome);
    // Checks a batch's copies in batchFolder against their sizes, proves them when asked and
    // moves them into place with their times.
    Task<void> placeDownloadedBatch(DeviceShell shell, const CopyBatch& batch, QString batchFolder,
                                    const std::optional<DigestTool>& digestTool,
                                    TransferOutcome& outcome);
    // The tool to verify a folder's copies with, when verification is asked for and there is
    // something to copy; the outcome notes a device without one.
    Task<std::optional<DigestTool>> digestToolFor(DeviceShell shell, bool copies,
                                                  TransferOutcome& outcome);
    // The batch's files whose copies in batchFolder equal their sources; a copy that differs is
    // made once more, and one that differs again is left out and reported.
    Task<CopyBatch> verifiedPart(DeviceShell shell, DigestTool tool, CopyBatch batch,
                                 QString batchFolder, Direction direction,
                                 TransferOutcome& outcome);
    // Best effort: tidying is no reason to refuse a transfer.
    Task<void> removeRemoteLeftovers(DeviceShell shell, QString folder);

    PollerContext pollerContext(Progress progress) const;

    ADBCommandRunning& runner_;
    Clock& clock_;
    OwedCleanups owed_;
    MediaScans mediaScans_;
    bool verifiesCopies_ = false;
    // Lives as long as the transfers; pollers hold it weakly.
    std::shared_ptr<const bool> lifetime_;
};
