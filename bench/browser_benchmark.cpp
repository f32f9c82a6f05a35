// Lists and sorts a folder of 50,000 entries on the simulated phone through the browser's view
// model, and reports how long each step took and the longest time the main thread's event loop
// did not get to run meanwhile (from a timer that fires every millisecond).
#include "BenchPhone.h"
#include "app/PhotoServices.h"
#include "browser/FileBrowserViewModel.h"
#include "device/repository/ADBDeviceRepository.h"
#include "platform/FreshPreferences.h"
#include "statistics/AppAnalytics.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int entryCount = 50'000;

// Measures the longest gap between turns of the event loop while it runs.
class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop() {
        timer_.stop();
        return longest_ / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs `step` and the event loop until the entries are published again.
void measure(const char* what, FileBrowserViewModel& browser, const std::function<void()>& step) {
    StallProbe probe;
    QEventLoop loop;
    const auto quitWhenShown = [&] {
        if (!browser.isSorting() && !browser.isLoading()) {
            loop.quit();
        }
    };
    const auto published =
        QObject::connect(browser.fileList(), &QAbstractItemModel::modelReset, &loop, quitWhenShown);
    const auto loaded =
        QObject::connect(&browser, &FileBrowserViewModel::isLoadingChanged, &loop, quitWhenShown);
    QElapsedTimer elapsed;
    probe.start();
    elapsed.start();
    QTimer::singleShot(0, &loop, step);
    loop.exec();
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double stall = probe.stop();
    QObject::disconnect(published);
    QObject::disconnect(loaded);
    if (browser.files().size() != entryCount) {
        throw std::runtime_error("the listing lost entries");
    }
    std::printf("%-40s %7.2f s   longest main-thread stall %7.1f ms\n", what, seconds, stall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    try {
        FreshPreferences preferences;
        BenchPhone bench;
        DeviceSimulatorFixture& phone = bench.phone;
        ADBCommandRunner& runner = bench.runner;
        QTemporaryDir local;
        ADBDeviceRepository repository(runner, steadyClock(),
                                       local.filePath(QStringLiteral("owed-cleanups.json")));

        const QString crowded = phone.root() + QStringLiteral("/crowded");
        QDir().mkpath(crowded);
        for (int index = 0; index < entryCount; ++index) {
            // Sizes vary so that ordering by size has work to do.
            QFile file(QStringLiteral("%1/IMG_%2.jpg").arg(crowded).arg(index));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(index % 97, 'x')) < 0) {
                throw std::runtime_error("cannot create the crowded folder");
            }
        }

        PhotoServices photos(repository);
        FileBrowserViewModel browser({repository, AppAnalytics::shared(), photos, photos, photos});
        const AndroidDevice device = bench.device();
        browser.openDevice(device);
        QEventLoop attached;
        QObject::connect(browser.fileList(), &QAbstractItemModel::modelReset, &attached,
                         &QEventLoop::quit);
        attached.exec();

        measure("listing 50,000 entries", browser,
                [&] { browser.openLocation("/sdcard/crowded"); });
        measure("sorting by size", browser, [&] { browser.setSort(SortField::size); });
        measure("sorting by date", browser, [&] { browser.setSort(SortField::modified); });
        measure("sorting by name", browser, [&] { browser.setSort(SortField::name); });
        measure("sorting by name, descending", browser, [&] { browser.setSort(SortField::name); });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
