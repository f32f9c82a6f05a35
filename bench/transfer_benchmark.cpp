// Times ADBDeviceRepository against plain adb on one simulated phone and prints each pair with
// its ratio (medians of three turns each). The repository does more than adb alone (temporary
// names, swaps, size checks, a media scan), and this shows what that costs.
#include "BenchPhone.h"
#include "async/BlockingWait.h"
#include "async/Clock.h"
#include "device/repository/ADBDeviceRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void writeNoise(const QString& path, qint64 size, QRandomGenerator& generator) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}

double secondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void report(const char* what, double repository, double plain) {
    std::printf("%-44s repository %8.2f s   adb %8.2f s   ratio %6.2f\n", what, repository, plain,
                repository / plain);
    std::fflush(stdout);
}

void removeItems(const QString& folder, const QStringList& names) {
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Times both sides `rounds` times, taking turns at going first so that neither always meets the
// other's caches and write-back, and reports the medians. `reset` runs before every run.
void compare(const char* what, int rounds, const std::function<void()>& reset,
             const std::function<void()>& repository, const std::function<void()>& plain) {
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            reset();
            if ((round + turn) % 2 == 0) {
                ours.push_back(secondsOf(repository));
            } else {
                theirs.push_back(secondsOf(plain));
            }
        }
    }
    report(what, median(ours), median(theirs));
}

void plainAdb(const DeviceSimulatorFixture& phone, const QStringList& arguments) {
    const auto result =
        phone.adb(QStringList{QStringLiteral("-s"), phone.serial()} + arguments, {}, 3'600'000);
    if (!result.finished || result.exitStatus != 0) {
        throw std::runtime_error("adb failed: " + result.standardError.toStdString());
    }
}

DeviceFile folderItem(const QString& path) {
    return {path.section('/', -1), path, true, std::nullopt, std::nullopt};
}

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    try {
        BenchPhone bench;
        DeviceSimulatorFixture& phone = bench.phone;
        ADBCommandRunner& runner = bench.runner;
        QTemporaryDir local;
        ADBDeviceRepository repository(runner, steadyClock(),
                                       local.filePath(QStringLiteral("owed-cleanups.json")));
        const AndroidDevice device = bench.device();
        QRandomGenerator generator(20240601);
        const QString root = phone.root();

        // A 256 MiB file.
        const QString big = local.filePath(QStringLiteral("big.bin"));
        writeNoise(big, 256LL << 20, generator);
        compare(
            "256 MiB file, upload", 3,
            [&] {
                removeItems(root, {"big.bin", "plain-big.bin"});
            },
            [&] {
                blockingWait(repository.upload(QUrl::fromLocalFile(big), "/sdcard", "big.bin",
                                               device, std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"push", big, "/sdcard/plain-big.bin"});
            });
        const DeviceFile bigOnPhone{"big.bin", "/sdcard/big.bin", false, 256LL << 20, {}};
        QFile::copy(big, root + "/big.bin");
        compare(
            "256 MiB file, download", 3,
            [&] {
                removeItems(local.path(), {"down.bin", "plain.bin"});
            },
            [&] {
                blockingWait(repository.download(
                    bigOnPhone, DownloadDestination::directory(QUrl::fromLocalFile(local.path())),
                    "down.bin", device, std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"pull", "/sdcard/big.bin", local.filePath("plain.bin")});
            });
        QFile::remove(root + "/big.bin");

        // 2,000 files of 4 to 200 KiB in 20 folders.
        const QString tree = local.filePath(QStringLiteral("tree"));
        qint64 treeBytes = 0;
        for (int index = 0; index < 2000; ++index) {
            const qint64 size = generator.bounded(4 * 1024, 200 * 1024 + 1);
            treeBytes += size;
            writeNoise(
                QStringLiteral("%1/folder %2/file %3.bin").arg(tree).arg(index % 20).arg(index),
                size, generator);
        }
        std::printf("(folder of 2,000 files: %.1f MiB)\n", treeBytes / 1048576.0);
        compare(
            "2,000 files, upload", 3,
            [&] {
                removeItems(root, {"tree", "plain-tree"});
            },
            [&] {
                blockingWait(repository.upload(QUrl::fromLocalFile(tree), "/sdcard", "tree", device,
                                               std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"push", tree, "/sdcard/plain-tree"});
            });
        plainAdb(phone, {"push", tree, "/sdcard/tree"});
        compare(
            "2,000 files, download", 3,
            [&] {
                removeItems(local.path(), {"down", "plain-down"});
            },
            [&] {
                blockingWait(repository.download(
                    folderItem("/sdcard/tree"),
                    DownloadDestination::directory(QUrl::fromLocalFile(local.filePath("down"))),
                    "tree", device, std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"pull", "/sdcard/tree", local.filePath("plain-down")});
            });

        // What proving every copy by digest costs, against the same plain adb.
        repository.setVerifiesCopies(true);
        compare(
            "2,000 files, upload, verified", 3,
            [&] {
                removeItems(root, {"tree", "plain-tree"});
            },
            [&] {
                blockingWait(repository.upload(QUrl::fromLocalFile(tree), "/sdcard", "tree", device,
                                               std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"push", tree, "/sdcard/plain-tree"});
            });
        compare(
            "2,000 files, download, verified", 3,
            [&] {
                removeItems(local.path(), {"down", "plain-down"});
            },
            [&] {
                blockingWait(repository.download(
                    folderItem("/sdcard/tree"),
                    DownloadDestination::directory(QUrl::fromLocalFile(local.filePath("down"))),
                    "tree", device, std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"pull", "/sdcard/tree", local.filePath("plain-down")});
            });
        repository.setVerifiesCopies(false);

        // Folders of 10,000 and 50,000 entries.
        for (const int entries : {10'000, 50'000}) {
            const QString name = QStringLiteral("crowded-%1").arg(entries);
            QDir().mkpath(root + "/" + name);
            for (int index = 0; index < entries; ++index) {
                QFile file(QStringLiteral("%1/%2/IMG_%3.jpg").arg(root, name).arg(index));
                if (!file.open(QIODevice::WriteOnly)) {
                    throw std::runtime_error("cannot create the crowded folder");
                }
            }
            qsizetype listed = 0;
            const std::string title = "listing " + std::to_string(entries) + " entries";
            report(title.c_str(), secondsOf([&] {
                       listed =
                           blockingWait(repository.listFiles("/sdcard/" + name, device)).size();
                   }),
                   secondsOf([&] {
                       plainAdb(phone, {"shell", "ls -la /sdcard/" + name});
                   }));
            if (listed != entries) {
                throw std::runtime_error("the listing lost entries");
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
