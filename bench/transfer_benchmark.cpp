// Times ADBDeviceRepository against plain adb on one simulated phone, over loopback and over the
// phone's USB 2 and Wi-Fi links, and prints each pair with its ratio (medians of three turns
// each, taking turns at going first), then the whole as a Markdown table. The repository does
// more than adb alone (temporary names, swaps, size checks, a media scan), and this shows what
// that costs.
#include "BenchPhone.h"
#include "async/BlockingWait.h"
#include "async/Clock.h"
#include "device/repository/ADBDeviceRepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Creates the parent folder, then writes random bytes, which do not compress, in 1 MiB blocks. The
// last block is cut to what is left; for example, 3.5 MiB is three full blocks and half of one.
void writeNoise(const QString& path, qint64 size, QRandomGenerator& generator) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < size; written += block.size()) {
        // block.size() / 4 words of 32 bits fill all 1,048,576 bytes of the block.
        generator.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}

// `count` files of `smallest` to `largest` bytes spread over `folders` folders; their total size.
qint64 writeTree(const QString& tree, int count, int folders, qint64 smallest, qint64 largest,
                 QRandomGenerator& generator) {
    qint64 total = 0;
    for (int index = 0; index < count; ++index) {
        // The upper bound of bounded() is exclusive, hence largest + 1, so that largest itself can
        // come out.
        const qint64 size = generator.bounded(smallest, largest + 1);
        total += size;
        // index % folders spreads the files across the folders in turn; for example, in the
        // 2,000-file tree, file 45 lands in folder 5.
        writeNoise(
            QStringLiteral("%1/folder %2/file %3.bin").arg(tree).arg(index % folders).arg(index),
            size, generator);
    }
    return total;
}

// Places a tree on the phone through its storage folder, which is quicker than any link.
void copyTree(const QString& from, const QString& to) {
    // Only files are walked, so empty folders are not recreated. Relative paths keep the layout.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(path, target)) {
            throw std::runtime_error("cannot copy " + path.toStdString());
        }
    }
}

// Wall-clock seconds of work, including any wait inside it.
double secondsOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// One compared case, holding both medians in seconds under the link's and the case's names.
struct Row {
    std::string link;
    std::string what;
    double repository = 0;
    double plain = 0;
    int files = 0; // files moved, for files per second; 0 where that says nothing
};

// Every reported row, in order, kept for the table printed at the end.
std::vector<Row> rows;

void report(const Row& row) {
    // The ratio is repository over adb, so 1.20 means the repository took 20 % longer.
    std::printf("%-9s %-32s repository %8.2f s   adb %8.2f s   ratio %5.2f", row.link.c_str(),
                row.what.c_str(), row.repository, row.plain, row.repository / row.plain);
    if (row.files > 0) {
        // Files per second; for example, 2,000 files in 4 s is 500.
        std::printf("   files/s %7.0f vs %7.0f", row.files / row.repository, row.files / row.plain);
    }
    std::printf("\n");
    std::fflush(stdout);
    rows.push_back(row);
}

void printTable() {
    std::printf("\n| link | what | Pavrel | adb | ratio | files/s Pavrel | files/s adb |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|\n");
    for (const Row& row : rows) {
        // The same values as the printed line, in Markdown cells.
        std::printf("| %s | %s | %.2f s | %.2f s | %.2f |", row.link.c_str(), row.what.c_str(),
                    row.repository, row.plain, row.repository / row.plain);
        if (row.files > 0) {
            std::printf(" %.0f | %.0f |\n", row.files / row.repository, row.files / row.plain);
        } else {
            // Rows with no file count leave the two rate cells empty.
            std::printf("  |  |\n");
        }
    }
    std::fflush(stdout);
}

// Folders are removed recursively and files singly. A name that does not exist is neither, and its
// failed removal is ignored.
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
    // The middle of the sorted values; with three runs, that is the second smallest.
    return values.at(values.size() / 2);
}

constexpr int rounds = 3;

// The links and cases chosen on the command line (--link usb2, --case "64 MiB"); all when none.
struct Choice {
    QStringList links;
    QStringList cases;

    // A case runs only if its link and its title each contain some chosen text, and an empty list
    // chooses all. For example, --case "64 MiB" picks both the upload and the download of the big
    // file.
    bool covers(const std::string& link, const std::string& what) const {
        const auto chosen = [](const QStringList& choices, const QString& text) {
            return choices.isEmpty() ||
                   std::any_of(choices.begin(), choices.end(),
                               [&](const QString& choice) { return text.contains(choice); });
        };
        return chosen(links, QString::fromStdString(link)) &&
               chosen(cases, QString::fromStdString(what));
    }
};

Choice choice;

// Times both sides three times, taking turns at going first so that neither always meets the
// other's caches and write-back, and reports the medians. `reset` runs before every run.
void compare(const std::string& link, const std::string& what, int files,
             const std::function<void()>& reset, const std::function<void()>& repository,
             const std::function<void()>& plain) {
    // Cases not chosen are skipped whole and leave no row.
    if (!choice.covers(link, what)) {
        return;
    }
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // reset runs before every run of either side, so each run starts without the previous
            // run's targets.
            reset();
            // An even (round + turn) times the repository. It goes first in rounds 0 and 2 and adb
            // goes first in round 1, giving three runs of each.
            if ((round + turn) % 2 == 0) {
                ours.push_back(secondsOf(repository));
            } else {
                theirs.push_back(secondsOf(plain));
            }
        }
    }
    report({link, what, median(ours), median(theirs), files});
}

void plainAdb(const DeviceSimulatorFixture& phone, const QStringList& arguments) {
    const auto result =
        phone.adb(QStringList{QStringLiteral("-s"), phone.serial()} + arguments, {}, 3'600'000);
    // Throws when adb did not finish or exited non-zero, putting its error output in the message.
    if (!result.finished || result.exitStatus != 0) {
        throw std::runtime_error("adb failed: " + result.standardError.toStdString());
    }
}

DeviceFile folderItem(const QString& path) {
    // The last path segment becomes the name, with no size or date; for example, /sdcard/tree-2000
    // gives tree-2000.
    return {path.section('/', -1), path, true, std::nullopt, std::nullopt};
}

struct Link {
    const char* name;
    const char* control;
};

// The name labels rows and is what --link matches; the control string goes to phone.control() to
// switch the link.
constexpr Link links[] = {{"loopback", "link off"}, {"USB 2", "link usb2"}, {"Wi-Fi", "link wifi"}};

// --link takes the control word (off, usb2, wifi) and --case a part of a case's title.
Choice chosenOnCommandLine(const QStringList& arguments) {
    Choice chosen;
    // Options come in pairs after the program name at index 0. A last option with no value after
    // it is ignored.
    for (qsizetype index = 1; index + 1 < arguments.size(); index += 2) {
        const QString& value = arguments.at(index + 1);
        if (arguments.at(index) == QLatin1String("--link")) {
            for (const Link& link : links) {
                // --link usb2 builds link usb2, which matches the USB 2 entry, and its name is
                // appended.
                if (QString::fromLatin1(link.control) == QStringLiteral("link ") + value) {
                    chosen.links.append(QString::fromLatin1(link.name));
                }
            }
        } else if (arguments.at(index) == QLatin1String("--case")) {
            chosen.cases.append(value);
        } else {
            throw std::runtime_error("unknown option " + arguments.at(index).toStdString());
        }
    }
    return chosen;
}

struct Tree {
    const char* name;
    const char* title;
    int count;
    int folders;
    qint64 smallest;
    qint64 largest;
};

// Each tree is written locally and copied onto the phone under its name, which the download cases
// use.
constexpr Tree trees[] = {
    {"tree-2000", "2,000 files of 4-200 KiB", 2000, 20, 4 * 1024, 200 * 1024},
    {"tree-10000", "10,000 files of 2-32 KiB", 10000, 50, 2 * 1024, 32 * 1024},
};

} // namespace

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication application(argc, argv);
    try {
        // Options are read first, so an unknown one fails before the phone starts.
        choice = chosenOnCommandLine(application.arguments());
        BenchPhone bench;
        DeviceSimulatorFixture& phone = bench.phone;
        ADBCommandRunner& runner = bench.runner;
        QTemporaryDir local;
        ADBDeviceRepository repository(runner, steadyClock(),
                                       local.filePath(QStringLiteral("owed-cleanups.json")));
        const AndroidDevice device = bench.device();
        // A fixed seed writes the same files on every run.
        QRandomGenerator generator(20240601);
        const QString root = phone.root();

        const QString big = local.filePath(QStringLiteral("big.bin"));
        // 64 << 20 is 67,108,864 bytes.
        constexpr qint64 bigSize = 64LL << 20;
        writeNoise(big, bigSize, generator);
        // Copied into the phone's storage folder, so the download cases find /sdcard/big.bin.
        QFile::copy(big, root + "/big.bin");
        for (const Tree& tree : trees) {
            const qint64 bytes = writeTree(local.filePath(tree.name), tree.count, tree.folders,
                                           tree.smallest, tree.largest, generator);
            std::printf("(%s: %.1f MiB)\n", tree.title, bytes / 1048576.0);
            // The local copy is what the uploads read; the phone copy is what the downloads fetch.
            copyTree(local.filePath(tree.name), root + "/" + tree.name);
        }
        constexpr int crowdedEntries = 10'000;
        const QString crowded = QStringLiteral("crowded");
        QDir().mkpath(root + "/" + crowded);
        // 10,000 empty files, used only by the listing case.
        for (int index = 0; index < crowdedEntries; ++index) {
            QFile file(QStringLiteral("%1/%2/IMG_%3.jpg").arg(root, crowded).arg(index));
            if (!file.open(QIODevice::WriteOnly)) {
                throw std::runtime_error("cannot create the crowded folder");
            }
        }

        for (const Link& link : links) {
            // Every case of this pass runs under this link.
            phone.control(QString::fromLatin1(link.control));
            // Listing changes nothing, so its reset is empty.
            compare(
                link.name, "listing 10,000 entries", 0, [] {},
                [&] {
                    const auto listed =
                        blockingWait(repository.listFiles("/sdcard/" + crowded, device));
                    // A listing short of 10,000 entries fails the run instead of posting a faster
                    // time.
                    if (listed.size() != crowdedEntries) {
                        throw std::runtime_error("the listing lost entries");
                    }
                },
                [&] {
                    // adb's listing is run but not parsed.
                    plainAdb(phone, {"shell", "ls -la /sdcard/" + crowded});
                });

            compare(
                link.name, "64 MiB file, upload", 0,
                [&] {
                    // Each side writes under its own name, and both are removed before every run,
                    // so neither finds a file already in place.
                    removeItems(root, {"up.bin", "plain-up.bin"});
                },
                [&] {
                    blockingWait(repository.upload(QUrl::fromLocalFile(big), "/sdcard", "up.bin",
                                                   device, std::nullopt, {}));
                },
                [&] {
                    plainAdb(phone, {"push", big, "/sdcard/plain-up.bin"});
                });
            // Not a folder, and its size is known, unlike the folders made by folderItem.
            const DeviceFile bigOnPhone{"big.bin", "/sdcard/big.bin", false, bigSize, {}};
            compare(
                link.name, "64 MiB file, download", 0,
                [&] {
                    // Removes both downloaded copies from the local folder, so the repository's
                    // down.bin and adb's plain.bin are written fresh on each run.
                    removeItems(local.path(), {"down.bin", "plain.bin"});
                },
                [&] {
                    blockingWait(repository.download(
                        bigOnPhone,
                        DownloadDestination::directory(QUrl::fromLocalFile(local.path())),
                        "down.bin", device, std::nullopt, {}));
                },
                [&] {
                    plainAdb(phone, {"pull", "/sdcard/big.bin", local.filePath("plain.bin")});
                });

            for (const Tree& tree : trees) {
                const QString name = QString::fromLatin1(tree.name);
                const QString source = local.filePath(name);
                compare(
                    link.name, std::string(tree.title) + ", upload", tree.count,
                    [&] {
                        // Both the repository's up folder and adb's plain-up folder are removed,
                        // recursively.
                        removeItems(root, {"up", "plain-up"});
                    },
                    [&] {
                        // The source tree is uploaded into /sdcard under the name up.
                        blockingWait(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "up",
                                                       device, std::nullopt, {}));
                    },
                    [&] {
                        plainAdb(phone, {"push", source, "/sdcard/plain-up"});
                    });
                compare(
                    link.name, std::string(tree.title) + ", download", tree.count,
                    [&] {
                        removeItems(local.path(), {"down", "plain-down"});
                    },
                    [&] {
                        // The phone's copy of the tree comes down into a local down folder, under
                        // the tree's own name.
                        blockingWait(
                            repository.download(folderItem("/sdcard/" + name),
                                                DownloadDestination::directory(
                                                    QUrl::fromLocalFile(local.filePath("down"))),
                                                name, device, std::nullopt, {}));
                    },
                    [&] {
                        // adb pulls the same folder into plain-down, the name that the reset
                        // clears.
                        plainAdb(phone, {"pull", "/sdcard/" + name, local.filePath("plain-down")});
                    });
            }
        }
        // What proving every copy by digest costs, over loopback, against the same plain adb.
        phone.control(QStringLiteral("link off"));
        repository.setVerifiesCopies(true);
        // Only the 2,000-file tree is tried with verification.
        const Tree& verified = trees[0];
        const QString verifiedSource = local.filePath(QString::fromLatin1(verified.name));
        compare(
            "loopback", std::string(verified.title) + ", upload, verified", verified.count,
            [&] {
                removeItems(root, {"up", "plain-up"});
            },
            [&] {
                // This row sits next to the unverified one for the same tree and link, so their
                // difference is the cost of checking.
                blockingWait(repository.upload(QUrl::fromLocalFile(verifiedSource), "/sdcard", "up",
                                               device, std::nullopt, {}));
            },
            [&] {
                // adb's side is unchanged and stays the same baseline.
                plainAdb(phone, {"push", verifiedSource, "/sdcard/plain-up"});
            });
        compare(
            "loopback", std::string(verified.title) + ", download, verified", verified.count,
            [&] {
                removeItems(local.path(), {"down", "plain-down"});
            },
            [&] {
                blockingWait(repository.download(
                    folderItem("/sdcard/" + QString::fromLatin1(verified.name)),
                    DownloadDestination::directory(QUrl::fromLocalFile(local.filePath("down"))),
                    QString::fromLatin1(verified.name), device, std::nullopt, {}));
            },
            [&] {
                plainAdb(phone, {"pull", "/sdcard/" + QString::fromLatin1(verified.name),
                                 local.filePath("plain-down")});
            });
        // Verification is switched back off once these two cases are done.
        repository.setVerifiesCopies(false);
        // The table repeats every row reported above, in the same order.
        printTable();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
