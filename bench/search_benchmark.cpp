// Times searches of the simulated phone's whole storage (the demo phone plus a tree of 100,000
// files) through ADBDeviceRepository against the same find through plain `adb shell`: the time
// to the first result and to the last, medians of three turns taken in alternating order, the
// longest stall of the main thread while the results came in, and our command alone through
// plain adb.
#include "BenchPhone.h"
#include "SamplePhone.h"
#include "StallProbe.h"
#include "async/BlockingWait.h"
#include "device/commands/DeviceCommands.h"
#include "device/model/SearchPattern.h"
#include "device/repository/ADBDeviceRepository.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// 1,000 folders of 100 files make the 100,000-file tree, half of its names photos and half notes.
constexpr int folderCount = 1000;
constexpr int filesPerFolder = 100;
// Each side runs this many times per case, and the median is reported.
constexpr int rounds = 3;

// Half photos, half notes, in folders of a hundred.
void writeLargeTree(const QString& root) {
    for (int folder = 0; folder < folderCount; ++folder) {
        // Folder numbers are zero-padded to four digits, for example Bench/folder_0042.
        const QString path =
            QStringLiteral("%1/Bench/folder_%2").arg(root).arg(folder, 4, 10, QLatin1Char('0'));
        QDir().mkpath(path);
        for (int index = 0; index < filesPerFolder; ++index) {
            // Numbers are unique across the tree. Folder 3, index 7 gives 307, and odd indices
            // name notes, so that file is note_307.txt.
            const int number = folder * filesPerFolder + index;
            const QString name = index % 2 == 0 ? QStringLiteral("IMG_%1.jpg").arg(number)
                                                : QStringLiteral("note_%1.txt").arg(number);
            QFile file(path + QLatin1Char('/') + name);
            // The files stay empty, because the searches look only at names.
            if (!file.open(QIODevice::WriteOnly)) {
                throw std::runtime_error("cannot write the large tree");
            }
        }
    }
}

// A first of 0 means no result has arrived yet. first and all are seconds from the start, and
// found is a count.
struct Timing {
    double first = 0;
    double all = 0;
    qsizetype found = 0;
    // Milliseconds.
    double stall = 0;
};

// Takes the middle of the sorted copy, which is index 1 of three values. For an even count it
// takes the upper middle, and at() throws on an empty list.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

Timing searchThroughRepository(ADBDeviceRepository& repository, const AndroidDevice& device,
                               const QString& pattern) {
    QElapsedTimer clock;
    Timing timing;
    StallProbe probe;
    probe.start();
    clock.start();
    // blockingWait runs the search to its end. The callback gets each batch of results, and only
    // the first batch sets first.
    const SearchOutcome outcome =
        blockingWait(repository.search(QStringLiteral("/sdcard"), pattern, false, 1'000'000, device,
                                       [&](const QList<DeviceFile>&) {
                                           if (timing.first == 0) {
                                               timing.first = clock.nsecsElapsed() / 1e9;
                                           }
                                       }));
    timing.all = clock.nsecsElapsed() / 1e9;
    timing.stall = probe.stop();
    timing.found = outcome.found;
    return timing;
}

// A shell command through plain adb; found counts its lines.
Timing runThroughPlainAdb(const DeviceSimulatorFixture& phone, const QString& command) {
    QProcess adb;
    QElapsedTimer clock;
    Timing timing;
    clock.start();
    adb.start(phone.adbPath(),
              {QStringLiteral("-s"), phone.serial(), QStringLiteral("shell"), command});
    QByteArray output;
    // Keeps reading while adb runs or output remains. The 100 ms bound on each wait lets the loop
    // see adb exit even when no more output comes.
    while (adb.state() != QProcess::NotRunning || adb.bytesAvailable() > 0) {
        adb.waitForReadyRead(100);
        const QByteArray chunk = adb.readAllStandardOutput();
        if (!chunk.isEmpty() && timing.first == 0) {
            timing.first = clock.nsecsElapsed() / 1e9;
        }
        output += chunk;
    }
    timing.all = clock.nsecsElapsed() / 1e9;
    // Counts newline bytes, so a last line without a newline is not counted.
    timing.found = output.count('\n');
    return timing;
}

// pattern goes to the repository; findPattern is the glob handed to find -iname for the same
// search.
struct Case {
    const char* title;
    QString pattern;
    QString findPattern;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    try {
        BenchPhone bench;
        QTemporaryDir local;
        ADBDeviceRepository repository(bench.runner, steadyClock(),
                                       local.filePath(QStringLiteral("owed-cleanups.json")));
        // The sample phone is written first, then the large tree beside it under Bench.
        writeSamplePhone(SampleTree(bench.phone.root()));
        writeLargeTree(bench.phone.root());
        const AndroidDevice device = bench.device();

        const Case cases[] = {
            {"text in 50,000 names", QStringLiteral("img"), QStringLiteral("*img*")},
            {"glob of 50,000 names", QStringLiteral("*.txt"), QStringLiteral("*.txt")},
            {"text in a few names", QStringLiteral("album"), QStringLiteral("*album*")},
            {"Cyrillic text", QStringLiteral("дач"), QStringLiteral("*дач*")},
        };
        std::printf("| search | found | first, Pavrel | first, adb | all, Pavrel | all, adb | "
                    "ratio of all | longest stall | our command alone |\n"
                    "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const Case& c : cases) {
            // For each case, every vector gathers one time per run of its side, and commandAll
            // gets one per round.
            std::vector<double> oursFirst, oursAll, theirsFirst, theirsAll, commandAll;
            double longestStall = 0;
            qsizetype ourCount = 0;
            qsizetype theirCount = 0;
            for (int round = 0; round < rounds; ++round) {
                for (int turn = 0; turn < 2; ++turn) {
                    // An even (round + turn) picks the repository. Round 0 runs it first, round 1
                    // runs adb first and round 2 runs it first again, so each side runs three
                    // times.
                    if ((round + turn) % 2 == 0) {
                        const Timing t = searchThroughRepository(repository, device, c.pattern);
                        oursFirst.push_back(t.first);
                        oursAll.push_back(t.all);
                        // The stall reported is the worst over all repository runs, not a median.
                        longestStall = std::max(longestStall, t.stall);
                        // The counts come from the last run of each side.
                        ourCount = t.found;
                    } else {
                        // find's -iname matches case-insensitively, so img matches the IMG_ names,
                        // and its errors are discarded.
                        const Timing t = runThroughPlainAdb(
                            bench.phone, QStringLiteral("find /sdcard -iname '") + c.findPattern +
                                             QStringLiteral("' 2>/dev/null"));
                        theirsFirst.push_back(t.first);
                        theirsAll.push_back(t.all);
                        theirCount = t.found;
                    }
                }
                // Our command alone, its records left unread: the phone's and adb's part.
                commandAll.push_back(
                    runThroughPlainAdb(bench.phone, DeviceCommands::search(
                                                        QStringLiteral("/sdcard"), c.pattern,
                                                        SearchPattern(c.pattern).isGlob(), false))
                        .all);
            }
            // The ratio divides our median total time by adb's, so a value above 1 means the
            // repository took longer.
            std::printf("| %s | %lld (adb %lld) | %.2f s | %.2f s | %.2f s | %.2f s | %.2f | "
                        "%.0f ms | %.2f s |\n",
                        c.title, qlonglong(ourCount), qlonglong(theirCount), median(oursFirst),
                        median(theirsFirst), median(oursAll), median(theirsAll),
                        median(oursAll) / median(theirsAll), longestStall, median(commandAll));
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
