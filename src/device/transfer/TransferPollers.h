// Progress pollers: while adb copies, they measure the growing copy at a fixed period and
// report the fraction it stands for, until their handle is cancelled or their owner is gone.
#pragma once

#include "async/Clock.h"
#include "async/Spawn.h"
#include "device/transfer/DeviceShell.h"

#include <QString>

#include <functional>
#include <memory>

class MonotonicProgress;

// What every poller needs: the clock it sleeps on, the object whose lifetime bounds it, and
// where its reports go.
struct PollerContext {
    Clock* clock;
    std::weak_ptr<const bool> owner;
    std::shared_ptr<MonotonicProgress> progress;
};

// The part of a folder transfer that `done` bytes stand for (0 when the total is below 1).
double folderFraction(qint64 done, qint64 total);

// Disk usage of the temporary item on the device against the expected size.
TaskHandle<void> startSingleUploadPoller(PollerContext context, DeviceShell shell,
                                         QString temporaryPath, qint64 expectedSize);
// Size of the local temporary folder adb pulls into against the expected size.
TaskHandle<void> startSingleDownloadPoller(PollerContext context, QString temporaryFolder,
                                           qint64 expectedSize);
// One batch of a folder transfer: done + the batch's measured bytes (at most its own), out of
// total, with the name of the file being copied. Uploads are measured on the device, downloads
// on the computer, each at its own period.
enum class Direction { upload, download };
using BatchMeasurement = std::function<Task<qint64>()>;
using CurrentName = std::function<QString()>;
TaskHandle<void> startBatchPoller(PollerContext context, Direction direction,
                                  BatchMeasurement measure, qint64 done, qint64 batchBytes,
                                  qint64 total, CurrentName currentName);
