#include "device/transfer/DeviceTransfers.h"

#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"

#include <QFileInfo>

DeviceTransfers::DeviceTransfers(ADBCommandRunning& runner, Clock& clock, QString owedCleanupsFile)
    : runner_(runner), clock_(clock), owed_(std::move(owedCleanupsFile)),
      lifetime_(std::make_shared<const bool>(true)) {}

PollerContext DeviceTransfers::pollerContext(Progress progress) const {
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
        co_await runOwedCleanups(shell, owed_);
        // An item whose attributes cannot be read is tried as a file; push then says why not.
        if (QFileInfo(localPath).isDir()) {
            outcome = co_await uploadFolder(localPath, remoteFolder, name, shell, expectedBytes,
                                            reporter);
        } else {
            co_await uploadFile(localPath, remoteFolder, name, shell, expectedBytes, reporter);
            outcome.copied = 1;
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
