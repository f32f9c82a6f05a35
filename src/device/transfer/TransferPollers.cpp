/*
 * Runs progress pollers as spawned coroutines. Each start function wraps one measurement in a
 * Round and hands it to poll, which sleeps for a period, runs the round and passes the report to
 * the shared MonotonicProgress. Single-file pollers compare a measured size with the expected one,
 * capped below 1. Batch pollers add the batch's measured bytes to what earlier batches already
 * did. Polling stops once the task is cancelled or the owner's weak pointer has expired.
 */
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

// A cancelled sleep is swallowed so that the check below ends the loop. Any failing round skips
// its report and polling goes on.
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
        // The state is checked again because the round itself awaited and the owner may have gone
        // meanwhile.
        if (report && !isCurrentTaskCancelled() && !context.owner.expired()) {
            context.progress->report(*report);
        }
    }
}

// With 500 of 1000 bytes measured this gives 0.5. With 1200 measured, it gives 0.99 rather than
// 1.2.
double singleFileFraction(qint64 measured, qint64 expected) {
    return std::min(static_cast<double>(measured) / static_cast<double>(expected),
                    highestMeasuredFraction);
}

// With done 4000, batchBytes 1000, measured 1500 and total 10000, reached is min(10000, 4000 +
// 1000) = 5000, which gives 0.5.
TransferProgress folderFileProgress(qint64 measured, qint64 done, qint64 batchBytes, qint64 total,
                                    const QString& fileName) {
    const qint64 reached = std::min(total, done + std::min(batchBytes, measured));
    return {static_cast<double>(reached) / static_cast<double>(total), fileName};
}

} // namespace

// A total of 0 gives 0.0, and done above total gives 1.0.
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
        // Measuring the local folder runs off the main thread, and an unreadable size counts as 0
        // bytes.
        const std::function<std::optional<qint64>()> measure = [folder] {
            return localItemSize(folder);
        };
        const auto measured = co_await OffMainThread<std::optional<qint64>>(measure);
        co_return TransferProgress{singleFileFraction(measured.value_or(0), expectedSize),
                                   std::nullopt};
    };
    return spawn(poll(std::move(context), downloadPeriod, std::move(round)));
}

TaskHandle<void> startBatchPoller(PollerContext context, Direction direction,
                                  BatchMeasurement measure, qint64 done, qint64 batchBytes,
                                  qint64 total, CurrentName currentName) {
    Round round = [measure, done, batchBytes, total,
                   currentName]() -> Task<std::optional<TransferProgress>> {
        const qint64 measured = co_await measure();
        co_return folderFileProgress(measured, done, batchBytes, total, currentName());
    };
    // Uploads are sampled every 450 ms and downloads every 350 ms.
    const Clock::Duration period = direction == Direction::upload ? uploadPeriod : downloadPeriod;
    return spawn(poll(std::move(context), period, std::move(round)));
}
