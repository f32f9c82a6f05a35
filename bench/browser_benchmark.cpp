// Lists and sorts a folder of 50,000 entries on the simulated phone through the browser's view
// model, then uploads and downloads a folder of 10,000 files through it, and reports how long
// each step took and the longest time the main thread's event loop did not get to run meanwhile
// (from a timer that fires every millisecond).
#include "BenchPhone.h"
#include "StallProbe.h"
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

// Every measure() step must end with exactly this many entries listed, sorting steps included, or
// it throws.
constexpr int entryCount = 50'000;
// Spread over 50 folders below, 200 files in each.
constexpr int transferCount = 10'000;

// Runs `step` and the event loop until the entries are published again.
void measure(const char* what, FileBrowserViewModel& browser, const std::function<void()>& step) {
    StallProbe probe;
    QEventLoop loop;
    // Quits only once neither sorting nor loading is in progress, so a reset published while work
    // is still running does not end the wait. It is tied to both the reset and the loading change
    // because either may come last.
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
    // The step runs from inside loop.exec(), so its signals reach a running loop. A quit() issued
    // before exec() starts would be lost, and the wait would never end.
    QTimer::singleShot(0, &loop, step);
    loop.exec();
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double stall = probe.stop();
    QObject::disconnect(published);
    QObject::disconnect(loaded);
    // Checked after each step, so a sort that dropped or duplicated entries fails the run.
    if (browser.files().size() != entryCount) {
        throw std::runtime_error("the listing lost entries");
    }
    std::printf("%-40s %7.2f s   longest main-thread stall %7.1f ms\n", what, seconds, stall);
    std::fflush(stdout);
}

// Runs `step` and the event loop until the transfer it starts has ended.
void measureTransfer(const char* what, FileBrowserViewModel& browser,
                     const std::function<void()>& step) {
    StallProbe probe;
    QEventLoop loop;
    bool started = false;
    const auto changed =
        QObject::connect(&browser, &FileBrowserViewModel::transferStateChanged, &loop, [&] {
            started = started || browser.transferState().has_value();
            if (started && !browser.transferState()) {
                loop.quit();
            }
        });
    QElapsedTimer elapsed;
    probe.start();
    elapsed.start();
    QTimer::singleShot(0, &loop, step);
    loop.exec();
    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double stall = probe.stop();
    QObject::disconnect(changed);
    // An error message left on the view model after the transfer ended marks the transfer as
    // failed.
    if (browser.errorMessage()) {
        throw std::runtime_error("the transfer failed: " + browser.errorMessage()->toStdString());
    }
    std::printf("%-40s %7.2f s   longest main-thread stall %7.1f ms\n", what, seconds, stall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    // Test mode sends settings and caches to test locations, which keeps a real user's data out of
    // the run.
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
            // index % 97 gives 0 to 96 bytes, so many files share each size; for example,
            // IMG_100.jpg holds 3 bytes.
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(index % 97, 'x')) < 0) {
                throw std::runtime_error("cannot create the crowded folder");
            }
        }

        PhotoServices photos(repository);
        FileBrowserViewModel browser({repository, AppAnalytics::shared(), photos, photos, photos});
        const AndroidDevice device = bench.device();
        browser.openDevice(device);
        // Opening the device publishes its first listing later. Waiting for that reset keeps it
        // out of the first measurement.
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

        // A folder of 10,000 small files in 50 folders, up into an empty folder and back down.
        const QString tree = local.filePath(QStringLiteral("tree"));
        for (int index = 0; index < transferCount; ++index) {
            // index % 50 picks the folder, giving 200 files in each. Sizes run from 1,024 to 5,119
            // bytes; for example, file 5000 is 1,024 + 904 = 1,928 bytes.
            const QString folder = QStringLiteral("%1/folder %2").arg(tree).arg(index % 50);
            QDir().mkpath(folder);
            QFile file(QStringLiteral("%1/file %2.bin").arg(folder).arg(index));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(QByteArray(1024 + index % 4096, 'y')) < 0) {
                throw std::runtime_error("cannot create the folder to transfer");
            }
        }
        QDir().mkpath(phone.root() + QStringLiteral("/transfers"));
        QEventLoop shown;
        QObject::connect(browser.fileList(), &QAbstractItemModel::modelReset, &shown,
                         &QEventLoop::quit);
        // The browser must show the empty transfers folder before the upload starts, so the upload
        // lands there and its later resets are the only ones left to wait for.
        browser.openLocation(QStringLiteral("/sdcard/transfers"));
        shown.exec();
        measureTransfer("uploading 10,000 files", browser,
                        [&] { browser.upload({QUrl::fromLocalFile(tree)}); });
        QDir().mkpath(local.filePath(QStringLiteral("down")));
        // Describes the uploaded tree by hand, at the path the upload gave it and with no size or
        // date, instead of reading it from the listing.
        const DeviceFile uploaded{QStringLiteral("tree"), QStringLiteral("/sdcard/transfers/tree"),
                                  true, std::nullopt, std::nullopt};
        measureTransfer("downloading 10,000 files", browser, [&] {
            browser.download({uploaded},
                             QUrl::fromLocalFile(local.filePath(QStringLiteral("down"))));
        });
    } catch (const std::exception& error) {
        // Any failure, including a lost entry or a failed transfer, prints its message and exits
        // with status 1.
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
