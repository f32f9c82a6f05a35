// Thumbnails of a camera folder on the simulated phone: 200 camera-like JPEGs of 3–5 MB, each
// with the small Exif thumbnail cameras write. Prints the seconds until the first 20 list
// thumbnails (160 pixels) are ready and until all 200 are, the bytes read per thumbnail and as
// a share of its photo, the longest stall of the main thread meanwhile, and the bytes read per
// inspector preview (280 pixels) of 20 of them. Then the bytes one list thumbnail (160 pixels)
// and one inspector preview, at 280 and at 560 pixels (the inspector on a screen of scale 2),
// read of 12-megapixel photos of each kind: a JPEG with and without a multi-picture preview, a
// HEIC with a 320-pixel thumbnail item, and a DNG whose preview follows its raw data.
#include "BenchPhone.h"
#include "PhotoFixtures.h"
#include "async/BlockingWait.h"
#include "device/repository/ADBDeviceRepository.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ADBThumbnailService.h"
#include "platform/FreshPreferences.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// The 200 photos are made from four distinct scenes below, so only four 12-megapixel encodes are
// needed.
constexpr int photoCount = 200;
// Counts completions in finishing order, not the first 20 files of the list.
constexpr int firstRows = 20;
constexpr int rowSize = 160;
constexpr int inspectorSize = 280;
constexpr int inspectedPhotos = 20;

// Counts what the service copies from the phone.
class CountingRepository : public ADBDeviceRepository {
public:
    using ADBDeviceRepository::ADBDeviceRepository;

    // Each override awaits the base read and adds the bytes it returned to copied, under the
    // file's path.
    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override {
        QByteArray bytes = co_await ADBDeviceRepository::readFilePrefix(file, maxBytes, device);
        // Reads add up per path: a 64 KB prefix and then a 16 KB range of one photo count as 80
        // KB.
        copied[file.path] += bytes.size();
        co_return bytes;
    }

    Task<QByteArray> readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                   AndroidDevice device) override {
        QByteArray bytes =
            co_await ADBDeviceRepository::readFileRange(file, offset, maxBytes, device);
        copied[file.path] += bytes.size();
        co_return bytes;
    }

    Task<TransferOutcome> download(DeviceFile file, DownloadDestination destination, QString name,
                                   AndroidDevice device, std::optional<qint64> expectedBytes,
                                   TransferProgressHandler progress) override {
        const TransferOutcome outcome = co_await ADBDeviceRepository::download(
            file, destination, name, device, expectedBytes, progress);
        // A download counts the whole listed size, or nothing when the listing gave none, rather
        // than the bytes actually received.
        copied[file.path] += file.size.value_or(0);
        co_return outcome;
    }

    // Holds the bytes copied per device path; main clears it before each separate measurement.
    QHash<QString, qint64> copied;
};

// Encodes into memory at the given quality, from 0 to 100.
QByteArray jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// A 12-megapixel scene with sensor-like noise, so the JPEG weighs what a camera's does.
QImage cameraScene(int seed) {
    // 4000 × 3000 pixels is 12,000,000, a 12-megapixel frame.
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 3000);
    // The hue depends on seed, so the four scenes differ; for example, seed 3 runs from 210 at the
    // top to 250 at the bottom.
    sky.setColorAt(0, QColor::fromHsv((seed * 70) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 70 + 40) % 360, 200, 90));
    painter.fillRect(image.rect(), sky);
    painter.end();
    // Seeded by seed, so the same scene comes out on every run.
    QRandomGenerator noise(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores one 32-bit QRgb per pixel, so a scan line can be read as QRgb
        // values.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // bounded(24) gives 0 to 23, so grain runs from -12 to 11. It is added to all three
            // channels and clamped to 0..255.
            const int grain = int(noise.bounded(24)) - 12;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255),
                           std::clamp(qGreen(pixel) + grain, 0, 255),
                           std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

void writeCameraJpeg(const QString& path, int seed) {
    const QImage scene = cameraScene(seed);
    QFile file(path);
    // Quality 92 for the photo itself; its thumbnail below uses 80.
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg(scene, 92)) < 0) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    // Closed so that all bytes are on disk before Exiv2 reopens the same path.
    file.close();
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // A new, empty Exif set replaces whatever the file held, so only these tags and the thumbnail
    // end up in it.
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Benchmaker";
    exif["Exif.Image.Model"] = "Camera 12";
    exif["Exif.Photo.DateTimeOriginal"] = "2024:06:01 12:00:00";
    // 4000 × 3000 scaled into 160 × 120 while keeping its aspect ratio fills that box exactly,
    // since both are 4:3.
    const QByteArray thumbnail =
        jpeg(scene.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), 80);
    Exiv2::ExifThumb(exif).setJpegThumbnail(
        reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    image->setExifData(exif);
    // Writes the Exif, thumbnail included, back into the file on disk.
    image->writeMetadata();
}

// The photos of the inspector's cases, each of the same 12-megapixel scene.
struct InspectedKind {
    const char* name;
    const char* fileName;
    QByteArray bytes;
};

std::vector<InspectedKind> inspectedKinds() {
    // All kinds come from scene 7, so differences in bytes read come from the container, not the
    // picture.
    const QImage scene = cameraScene(7);
    // The folder is removed when this function returns, so the JPEG is read into memory first.
    QTemporaryDir folder;
    const QString plainPath = folder.filePath(QStringLiteral("plain.jpg"));
    writeJpegWithExif(
        plainPath, scene, [](Exiv2::ExifData& exif) { exif["Exif.Image.Make"] = "Benchmaker"; },
        160);
    QFile plain(plainPath);
    if (!plain.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the JPEG just written");
    }
    const QByteArray jpegBytes = plain.readAll();
    // A 640 × 480 copy at quality 85 becomes the multi-picture preview of the second kind.
    const QByteArray vgaPreview =
        jpeg(scene.scaled(640, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation), 85);
    return {
        {"JPEG, Exif thumbnail only", "plain.jpg", jpegBytes},
        {"JPEG with a 640-pixel multi-picture preview", "mpf.jpg",
         multiPictureJpeg(jpegBytes, {{0x010001, vgaPreview}})},
        {"HEIC with a 320-pixel thumbnail item", "photo.heic", heicBytes(scene, 320)},
        {"DNG, 1024-pixel preview after the raw data", "raw.dng", handMadeDng(scene, 1024)},
    };
}

} // namespace

int main(int argc, char** argv) {
    // With no platform chosen, offscreen lets the benchmark run without a display; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication application(argc, argv);
    try {
        BenchPhone bench;
        DeviceSimulatorFixture& phone = bench.phone;
        ADBCommandRunner& runner = bench.runner;
        CountingRepository repository(runner);
        const AndroidDevice device = bench.device();

        const QString folder = phone.root() + QStringLiteral("/DCIM/Camera");
        QDir().mkpath(folder);
        constexpr int distinctScenes = 4;
        for (int scene = 0; scene < distinctScenes; ++scene) {
            writeCameraJpeg(QStringLiteral("%1/scene-%2.jpg").arg(folder).arg(scene), scene);
        }
        // Each photo copies scene index % 4, and names are padded to four digits; for example,
        // IMG_0006.jpg is scene 2.
        for (int index = 0; index < photoCount; ++index) {
            QFile::copy(QStringLiteral("%1/scene-%2.jpg").arg(folder).arg(index % distinctScenes),
                        QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(index, 4, 10, QChar('0')));
        }
        // The scene files are removed once copied, so the folder lists exactly the 200 photos.
        for (int scene = 0; scene < distinctScenes; ++scene) {
            QFile::remove(QStringLiteral("%1/scene-%2.jpg").arg(folder).arg(scene));
        }
        const QList<DeviceFile> files =
            blockingWait(repository.listFiles(QStringLiteral("/sdcard/DCIM/Camera"), device));
        // Starts at the largest qint64 so that the first size lowers it. A file without a size
        // counts as 0.
        qint64 smallest = std::numeric_limits<qint64>::max();
        qint64 largest = 0;
        for (const DeviceFile& file : files) {
            smallest = std::min(smallest, file.size.value_or(0));
            largest = std::max(largest, file.size.value_or(0));
        }
        std::printf("%lld photos of %.1f–%.1f MB on the phone\n", qlonglong(files.size()),
                    smallest / 1e6, largest / 1e6);

        FreshPreferences preferences;
        QTemporaryDir caches;
        ThumbnailSettingsManager settings;
        // The cache lives in a fresh temporary folder, so every thumbnail starts uncached.
        ThumbnailCache cache(caches.filePath(QStringLiteral("Thumbnails")),
                             byteLimit(settings.cacheLimit()));
        blockingWait(cache.refreshDiskUsage());
        ADBThumbnailService service(repository, cache, settings);

        // The longest gap between ticks of a 1 ms timer is the longest stall.
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        // Each tick records the time since the previous tick, or since sinceTick started, and then
        // restarts it. Ticks run late only while the main thread is busy.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.nsecsElapsed();
            longestGap = std::max(longestGap, gap);
            sinceTick.restart();
        });

        sinceTick.start();
        ticker.start(1);
        int finished = 0;
        int produced = 0;
        double firstRowsSeconds = 0;
        // All 200 loads start at once, and their handles are kept so that each can be awaited
        // below.
        std::vector<TaskHandle<std::optional<QImage>>> loads;
        for (const DeviceFile& file : files) {
            auto load = spawn(service.thumbnail(file, device, rowSize));
            // The handle is captured by value so the callback can read its result. produced counts
            // only the loads whose result holds an image.
            load.whenFinished([&, load] {
                ++finished;
                produced += load.finishedResult() ? 1 : 0;
                // Set when the twentieth load finishes, whichever photos finished first.
                if (finished == firstRows) {
                    firstRowsSeconds = clock.nsecsElapsed() / 1e9;
                }
            });
            loads.push_back(load);
        }
        // Waits for each load in list order, so allSeconds is taken only after all of them have
        // finished.
        for (const auto& load : loads) {
            blockingWait(load);
        }
        const double allSeconds = clock.nsecsElapsed() / 1e9;
        ticker.stop();

        double largestShare = 0;
        double totalShare = 0;
        qint64 totalBytes = 0;
        for (const DeviceFile& file : files) {
            // The share of each photo copied; for example, 150 KB read of a 4 MB photo is 0.0375,
            // or 3.75 %. It dereferences the listed size.
            const double share = double(repository.copied.value(file.path)) / *file.size;
            largestShare = std::max(largestShare, share);
            totalShare += share;
            totalBytes += repository.copied.value(file.path);
        }

        // The inspector asks for its own size; nothing of it is cached yet.
        repository.copied.clear();
        qint64 inspectorBytes = 0;
        qint64 inspectorPhotoBytes = 0;
        // Never more photos than the listing holds.
        const qsizetype inspected = std::min<qsizetype>(inspectedPhotos, files.size());
        for (qsizetype index = 0; index < inspected; ++index) {
            const DeviceFile& file = files.at(index);
            // Bytes copied add up over these photos, since copied was cleared once before the
            // loop.
            blockingWait(service.photoDetails(file, device, inspectorSize, rowSize, true));
            inspectorBytes += repository.copied.value(file.path);
            inspectorPhotoBytes += *file.size;
        }
        std::printf("thumbnails made:                     %d of %lld\n", produced,
                    qlonglong(files.size()));
        std::printf("first %d rows ready after:           %.2f s (aim: 2 s)\n", firstRows,
                    firstRowsSeconds);
        std::printf("all %lld ready after:                 %.2f s\n", qlonglong(files.size()),
                    allSeconds);
        // The averages divide by all listed photos, whether a thumbnail was made or not.
        std::printf("bytes read per thumbnail:            %.1f KB on average\n",
                    totalBytes / 1e3 / files.size());
        // The mean of per-photo shares weighs every photo alike. The inspector figure below is
        // instead total bytes over total photo bytes.
        std::printf("bytes copied per photo:              %.2f %% on average, %.2f %% at most "
                    "(aim: 5 %%)\n",
                    100 * totalShare / files.size(), 100 * largestShare);
        std::printf("bytes read per inspector preview:    %.1f KB on average, %.1f %% of the "
                    "photo (%lld photos)\n",
                    inspectorBytes / 1e3 / inspected, 100.0 * inspectorBytes / inspectorPhotoBytes,
                    qlonglong(inspected));
        std::printf("longest main-thread stall:           %.1f ms (aim: 50 ms)\n",
                    longestGap / 1e6);

        std::printf("\nbytes read per list thumbnail and inspector preview, one 12-megapixel photo "
                    "of each kind:\n");
        const QString kindsFolder = phone.root() + QStringLiteral("/DCIM/Kinds");
        QDir().mkpath(kindsFolder);
        // Built after the camera run and kept in their own folder, so they do not enter its
        // counts.
        const std::vector<InspectedKind> kinds = inspectedKinds();
        for (const InspectedKind& kind : kinds) {
            QFile out(kindsFolder + QLatin1Char('/') + QString::fromLatin1(kind.fileName));
            // A short write counts as a failure, just like a file that could not be opened.
            if (!out.open(QIODevice::WriteOnly) || out.write(kind.bytes) != kind.bytes.size()) {
                throw std::runtime_error("cannot write a photo of the phone");
            }
        }
        const QList<DeviceFile> kindFiles =
            blockingWait(repository.listFiles(QStringLiteral("/sdcard/DCIM/Kinds"), device));
        // Output follows the order of kinds, and each kind is found in the listing by its file
        // name.
        for (const InspectedKind& kind : kinds) {
            for (const DeviceFile& file : kindFiles) {
                if (file.name != QString::fromLatin1(kind.fileName)) {
                    continue;
                }
                // 160 is for a list row; 280 and 560 are for the inspector at scales 1 and 2.
                for (const int size : {rowSize, inspectorSize, 2 * inspectorSize}) {
                    // Cleared for each size, so each line shows the bytes of that one call.
                    repository.copied.clear();
                    // The row size goes through thumbnail() and the others through photoDetails().
                    // made is false when no image comes back, which is printed as no preview.
                    const bool made =
                        size == rowSize
                            ? blockingWait(service.thumbnail(file, device, size)).has_value()
                            : blockingWait(service.photoDetails(file, device, size, rowSize, true))
                                  .has_value();
                    const qint64 read = repository.copied.value(file.path);
                    // The kind name is padded to 46 characters and list or inspector to 9, so the
                    // columns line up.
                    std::printf("  %-46s %-9s %3d px: %8.1f KB of %8.1f KB (%5.1f %%)%s\n",
                                kind.name, size == rowSize ? "list" : "inspector", size, read / 1e3,
                                *file.size / 1e3, 100.0 * read / *file.size,
                                made ? "" : ", no preview");
                }
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
