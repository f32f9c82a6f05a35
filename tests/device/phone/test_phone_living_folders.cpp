// Folders that change while they are listed, and folders too large for one command with the
// toybox of Android 7 and 8, against the simulated phone with the real adb.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"

#include <QFile>
#include <QSet>

#include <atomic>
#include <deque>
#include <thread>

namespace {

void createEmptyFiles(const QString& folder, const QStringList& names) {
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

QStringList numberedNames(int count, const QString& pattern) {
    QStringList names;
    for (int index = 0; index < count; ++index) {
        names.append(pattern.arg(index, 6, 10, QLatin1Char('0')));
    }
    return names;
}

// As a camera writing a folder: short-lived files come and go, some fifty at a time, until
// stopped.
class ChurningWriter {
public:
    explicit ChurningWriter(QString folder)
        : folder_(std::move(folder)), thread_([this] { churn(); }) {}
    ~ChurningWriter() { stop(); }

    void stop() {
        stopped_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int created() const { return created_; }
    static QString nameOf(int index) { return QStringLiteral(".pending-%1.jpg").arg(index); }

private:
    void churn() {
        std::deque<QString> alive;
        while (!stopped_) {
            const QString path = folder_ + QLatin1Char('/') + nameOf(created_);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                alive.push_back(path);
                ++created_;
            }
            if (alive.size() > 50) {
                QFile::remove(alive.front());
                alive.pop_front();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        for (const QString& path : alive) {
            QFile::remove(path);
        }
    }

    const QString folder_;
    std::atomic<bool> stopped_{false};
    std::atomic<int> created_{0};
    std::thread thread_;
};

class LivingFolderTest : public PhoneIntegrationTest {
protected:
    // Lists a folder of 3,000 files while short-lived files come and go in it: the listing holds
    // every lasting file and otherwise only names the writer made, each under its own path.
    void listsAFolderThatChanges() {
        const QStringList lasting = numberedNames(3000, QStringLiteral("IMG_%1.jpg"));
        createEmptyFiles(hostPath(deviceFolder()), lasting);
        ChurningWriter writer(hostPath(deviceFolder()));
        const QList<DeviceFile> listed =
            blockingWait(repository->listFiles(deviceFolder(), device));
        writer.stop();
        ASSERT_GT(writer.created(), 0);

        QSet<QString> names;
        for (const DeviceFile& file : listed) {
            EXPECT_EQ(file.path, deviceFolder() + QLatin1Char('/') + file.name);
            names.insert(file.name);
            if (!lasting.contains(file.name)) {
                EXPECT_TRUE(file.name.startsWith(QStringLiteral(".pending-")))
                    << file.name.toStdString();
            }
        }
        for (const QString& name : lasting) {
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        }
    }
};

class LivingFolderOnAndroid14 : public LivingFolderTest {};

class LivingFolderOnAndroid7 : public LivingFolderTest {
protected:
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.androidVersion = QStringLiteral("7");
        startSuite(options);
    }
};

TEST_F(LivingFolderOnAndroid14, entriesThatVanishWhileListingAreLeftOut) {
    listsAFolderThatChanges();
}

TEST_F(LivingFolderOnAndroid7, entriesThatVanishWhileListingAreLeftOut) {
    listsAFolderThatChanges();
}

// 30,000 files with long names: more than the kernel takes in one command, which the find of
// Android 7 makes of them.
TEST_F(LivingFolderOnAndroid7, folderTooLargeForOneCommandListsAndTakesAMerge) {
    const QString crowded = deviceFolder() + QStringLiteral("/Camera");
    const QStringList names = numberedNames(
        30000, QStringLiteral("IMG_20240601_%1_taken_with_a_camera_that_writes_long_names.jpg"));
    createEmptyFiles(hostPath(crowded), names);
    const auto oneCommand = phone->shell(QStringLiteral("find ") + crowded +
                                         QStringLiteral(" -mindepth 1 -exec stat -c %n {} +"));
    ASSERT_TRUE(oneCommand.standardError.contains("Argument list too long"))
        << "the folder fits one command: " << oneCommand.standardError.toStdString();

    const QList<DeviceFile> listed = blockingWait(repository->listFiles(crowded, device));
    QSet<QString> listedNames;
    for (const DeviceFile& file : listed) {
        listedNames.insert(file.name);
    }
    EXPECT_EQ(listedNames, QSet<QString>(names.begin(), names.end()));

    // A folder uploaded onto it is merged, which reads the whole tree below it first.
    const QString local = localFolder() + QStringLiteral("/Camera");
    writeFile(local + QStringLiteral("/added.txt"), "added");
    blockingWait(repository->upload(QUrl::fromLocalFile(local), deviceFolder(),
                                    QStringLiteral("Camera"), device, std::nullopt, {}));
    EXPECT_EQ(readFile(hostPath(crowded) + QStringLiteral("/added.txt")), "added");
    EXPECT_EQ(QDir(hostPath(crowded))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              30001);
}

} // namespace
