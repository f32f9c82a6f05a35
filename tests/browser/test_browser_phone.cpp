// Both view models against the simulated phone with the real adb: choosing the phone,
// browsing into a folder with odd names, creating, renaming and deleting there, and the
// browser's connection flag following a dropped connection.
#include "DeviceSimulatorFixture.h"
#include "FakeBundle.h"
#include "RecordingStatistics.h"
#include "ScriptedPhotoServices.h"
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "browser/FileBrowserViewModel.h"
#include "connection/ConnectionViewModel.h"
#include "device/repository/ADBDeviceRepository.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString systemADB = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");
// Generous: adb and the phone's shell share two cores with the rest of the suite.
constexpr int patience = 60000;

class BrowserOnPhone : public testing::Test {
protected:
    void SetUp() override {
        DeviceSimulatorFixture::Options options;
        options.adbPath = systemADB;
        phone = std::make_unique<DeviceSimulatorFixture>(options);
        ASSERT_NO_THROW(phone->start());
        QFile binary(systemADB);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        bundle.writeExecutable(binary.readAll());
        runner = std::make_unique<ADBCommandRunner>(
            std::make_shared<ADBExecutableResolver>(bundle.bundle()));
        repository = std::make_unique<ADBDeviceRepository>(*runner);
        connection = std::make_unique<ConnectionViewModel>(*repository, statistics);
        browser = std::make_unique<FileBrowserViewModel>(
            FileBrowserViewModel::Services{*repository, statistics, photos, photos, photos});
    }

    void TearDown() override {
        browser.reset();
        connection.reset();
        phone.reset();
    }

    // Chooses the simulated phone on the connection screen and opens it in the browser.
    void choosePhone() {
        connection->startMonitoring();
        const auto listed = [this] {
            const auto& devices = connection->discoveredDevices();
            return std::any_of(devices.begin(), devices.end(), [this](const AndroidDevice& device) {
                return device.id == phone->serial() &&
                       device.state == AndroidDevice::State::connected;
            });
        };
        ASSERT_TRUE(QTest::qWaitFor(listed, patience));
        for (int index = 0; index < connection->discoveredDevices().size(); ++index) {
            if (connection->discoveredDevices().at(index).id == phone->serial()) {
                connection->selectDeviceAt(index);
            }
        }
        ASSERT_TRUE(connection->connectedDevice().has_value());
        EXPECT_FALSE(connection->isMonitoring());
        // The first listing waits for the sidebar, the card and the favourites.
        QSignalSpy firstListing(browser->fileList(), &QAbstractItemModel::modelReset);
        browser->openDevice(*connection->connectedDevice());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !firstListing.isEmpty() || browser->errorMessage(); }, patience));
        waitForListing();
    }

    // A listing marks itself loading as soon as it starts.
    void waitForListing() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !browser->isLoading() && !browser->isSorting(); }, patience));
        ASSERT_EQ(browser->errorMessage(), std::nullopt);
    }

    bool waitForEntry(const QString& name, bool present) {
        return QTest::qWaitFor([&] { return names().contains(name) == present; }, patience);
    }

    QStringList names() const {
        QStringList result;
        for (const DeviceFile& file : browser->files()) {
            result.append(file.name);
        }
        return result;
    }

    DeviceFile entry(const QString& name) const {
        for (const DeviceFile& file : browser->files()) {
            if (file.name == name) {
                return file;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    FreshPreferences preferences;
    std::unique_ptr<DeviceSimulatorFixture> phone;
    FakeBundle bundle;
    std::unique_ptr<ADBCommandRunner> runner;
    std::unique_ptr<ADBDeviceRepository> repository;
    RecordingStatistics statistics;
    ScriptedPhotoServices photos;
    std::unique_ptr<ConnectionViewModel> connection;
    std::unique_ptr<FileBrowserViewModel> browser;
};

} // namespace

TEST_F(BrowserOnPhone, choosesThePhoneAndWorksInAFolderWithOddNames) {
    const QString oddFolder = QStringLiteral("Mum's | «Фото» $(id)");
    const QString host = phone->root() + "/" + oddFolder;
    ASSERT_TRUE(QDir().mkpath(host + "/-rf"));
    QFile note(host + "/tab\there;semi.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("hello");
    note.close();

    choosePhone();
    EXPECT_EQ(browser->currentPath(), "/sdcard");
    ASSERT_TRUE(names().contains(oddFolder)) << names().join(", ").toStdString();

    browser->open(entry(oddFolder));
    waitForListing();
    EXPECT_EQ(browser->currentPath(), "/sdcard/" + oddFolder);
    EXPECT_EQ(names(), (QStringList{"-rf", "tab\there;semi.txt"}));
    EXPECT_EQ(entry("tab\there;semi.txt").size, 5);

    const QString created = QStringLiteral(" --help `id` 'x' ");
    browser->beginNewFolder();
    browser->setNewFolderName(created);
    browser->createFolder();
    ASSERT_TRUE(waitForEntry(created, true));
    EXPECT_TRUE(QFileInfo(host + "/" + created).isDir());
    EXPECT_FALSE(browser->showingNewFolder());

    const QString renamed = QStringLiteral("renamed \"quote\" & * ?");
    browser->beginRename(entry(created));
    browser->setRenameName(renamed);
    browser->commitRename();
    ASSERT_TRUE(waitForEntry(renamed, true));
    EXPECT_FALSE(names().contains(created));
    EXPECT_TRUE(QFileInfo(host + "/" + renamed).isDir());

    browser->select(entry(renamed), Qt::NoModifier);
    browser->select(entry("-rf"), Qt::ControlModifier);
    browser->deleteSelection();
    ASSERT_TRUE(waitForEntry(renamed, false));
    ASSERT_TRUE(waitForEntry("-rf", false));
    EXPECT_EQ(QDir(host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"tab\there;semi.txt"});
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
    EXPECT_EQ(statistics.events,
              (QStringList{"device_connected method=wifi", "file_operation operation=create_folder",
                           "file_operation operation=rename", "file_operation operation=delete"}));
}

TEST_F(BrowserOnPhone, connectionFlagFollowsADroppedConnectionAndItsReturn) {
    choosePhone();
    ASSERT_TRUE(browser->isConnected());

    // A silent phone keeps adb's reconnection from getting through, as an unplugged one would.
    phone->control(QStringLiteral("silent on"));
    phone->control(QStringLiteral("drop"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !browser->isConnected(); }, patience));
    phone->control(QStringLiteral("silent off"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return browser->isConnected(); }, patience));
    EXPECT_EQ(browser->device()->id, phone->serial()) << "the device stays attached throughout";
}
