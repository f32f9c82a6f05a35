// Tells the phone's gallery about files a transfer put below shared storage. The scan runs
// after the transfer has reported its end, in the background, with every path asked for
// meanwhile in one run per device; it never fails or delays a transfer. Scans still waiting
// when the transfers end are skipped, and a run under way is cancelled.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Spawn.h"
#include "device/model/AndroidDevice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MediaScans {
public:
    explicit MediaScans(ADBCommandRunning& runner);
    MediaScans(const MediaScans&) = delete;
    MediaScans& operator=(const MediaScans&) = delete;
    ~MediaScans();

    // Scans `path` and what lies below it once the event loop is free; paths outside shared
    // storage are left alone.
    void request(const AndroidDevice& device, const QString& path);

private:
    struct Waiting {
        AndroidDevice device;
        QStringList paths;
    };
    struct State {
        QList<Waiting> waiting;
        bool running = false;
        bool closed = false;
        std::optional<TaskHandle<void>> run;
    };

    void start();
    static Task<void> drain(std::shared_ptr<State> state, ADBCommandRunning* runner);

    ADBCommandRunning& runner_;
    std::shared_ptr<State> state_;
    // Queued starts die with it.
    QObject context_;
};
