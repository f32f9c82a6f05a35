#include "device/transfer/TransferPollers.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr Clock::Duration uploadPeriod = 450ms;
constexpr Clock::Duration downloadPeriod = 350ms;
// A measurement is never the end: only the finished transfer reports 1.
constexpr double highestMeasuredFraction = 0.99;

// One report per round, or none. A round that fails (a lost device) reports nothing.
using Round = std::function<Task<std::optional<TransferProgress>>()>;

Task<void> poll(PollerContext context, Clock::Duration period, Round round) {
    while (true) {
        try {
            co_await context.clock->sleep(period);
        } catch (const CancelledError&) {
        }
        if (isCurrentTaskCancelled() || context.owner.expired()) {
            co_return;
        }
        std::optional<TransferProgress> report;
        try {
            report = co_await round();
        } catch (...) {
            continue;
        }
        if (report && !isCurrentTaskCancelled() && !context.owner.expired()) {
            context.progress->report(*report);
        }
    }
}

double singleFileFraction(qint64 measured, qint64 expected) {
    return std::min(static_cast<double>(measured) / static_cast<double>(expected),
                    highestMeasuredFraction);
}

TransferProgress folderFileProgress(qint64 measured, qint64 done, qint64 fileSize, qint64 total,
                                    const QString& fileName) {
    const qint64 reached = std::min(total, done + std::min(fileSize, measured));
    return {static_cast<double>(reached) / static_cast<double>(total), fileName};
}

} // namespace

double folderFraction(qint64 done, qint64 total) {
    return total < 1 ? 0.0
                     : static_cast<double>(std::min(total, done)) / static_cast<double>(total);
}

TaskHandle<void> startSingleUploadPoller(PollerContext context, DeviceShell shell,
                                         QString temporaryPath, qint64 expectedSize) {
    Round round = [shell, temporaryPath, expectedSize]() -> Task<std::optional<TransferProgress>> {
        const qint64 measured = co_await remoteDiskUsage(shell, temporaryPath);
        co_return TransferProgress{singleFileFraction(measured, expectedSize), std::nullopt};
    };
    return spawn(poll(std::move(context), uploadPeriod, std::move(round)));
}

TaskHandle<void> startSingleDownloadPoller(PollerContext context, QString temporaryFolder,
                                           qint64 expectedSize) {
    Round round = [temporaryFolder, expectedSize]() -> Task<std::optional<TransferProgress>> {
        const QUrl folder = QUrl::fromLocalFile(temporaryFolder);
        const std::function<std::optional<qint64>()> measure = [folder] {
            return localItemSize(folder);
        };
        const auto measured = co_await OffMainThread<std::optional<qint64>>(measure);
        co_return TransferProgress{singleFileFraction(measured.value_or(0), expectedSize),
                                   std::nullopt};
    };
    return spawn(poll(std::move(context), downloadPeriod, std::move(round)));
}

TaskHandle<void> startFolderUploadPoller(PollerContext context, DeviceShell shell,
                                         QString temporaryPath, qint64 done, qint64 fileSize,
                                         qint64 total, QString fileName) {
    Round round = [shell, temporaryPath, done, fileSize, total,
                   fileName]() -> Task<std::optional<TransferProgress>> {
        const auto measured = co_await remoteFileSize(shell, temporaryPath);
        if (!measured) {
            co_return std::nullopt;
        }
        co_return folderFileProgress(*measured, done, fileSize, total, fileName);
    };
    return spawn(poll(std::move(context), uploadPeriod, std::move(round)));
}

TaskHandle<void> startFolderDownloadPoller(PollerContext context, QString temporaryPath,
                                           qint64 done, qint64 fileSize, qint64 total,
                                           QString fileName) {
    Round round = [temporaryPath, done, fileSize, total,
                   fileName]() -> Task<std::optional<TransferProgress>> {
        const QUrl file = QUrl::fromLocalFile(temporaryPath);
        const std::function<std::optional<qint64>()> measure = [file] {
            return localFileSize(file);
        };
        const auto measured = co_await OffMainThread<std::optional<qint64>>(measure);
        if (!measured) {
            co_return std::nullopt;
        }
        co_return folderFileProgress(*measured, done, fileSize, total, fileName);
    };
    return spawn(poll(std::move(context), downloadPeriod, std::move(round)));
}
