// The adb repository against the simulated phone with the real adb: one phone per suite behind
// a private adb server, the real command runner over a bundle whose adb is the system's, and
// helpers to look at both sides' files.
#pragma once

#include "FakeBundle.h"
#include "LocalTestFiles.h"
#include "PhonePerSuiteTest.h"
#include "adb/ADBCommandRunner.h"
#include "device/repository/ADBDeviceRepository.h"

#include <QDir>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Passes every run on to the real runner and remembers its arguments.
class RecordingRunner : public ADBCommandRunning {
public:
    explicit RecordingRunner(ADBCommandRunning& inner) : inner_(inner) {}

    Task<ADBCommandResult> run(QStringList arguments,
                               std::function<void(const QString&)> onOutput = {},
                               ADBRunLimits limits = {}) override;

    // How many runs used this adb command ("push", "pull") since the last clear.
    qsizetype count(const QString& command) const;
    QList<QStringList> calls;
    // Called with each run's arguments before it starts: a test changes files between steps.
    std::function<void(const QStringList&)> beforeRun;

private:
    ADBCommandRunning& inner_;
};

class PhoneIntegrationTest : public PhonePerSuiteTest {
protected:
    static void SetUpTestSuite() { startSuite({}); }
    // A suite whose phone needs options of its own (pairing, Wi-Fi) starts with them here; the
    // adb path is always the system's.
    static void startSuite(DeviceSimulatorFixture::Options options);
    static void TearDownTestSuite();
    void SetUp() override;

    // The host folder behind a device path.
    static QString hostPath(const QString& devicePath);
    // A device folder of this test's own, created empty.
    QString deviceFolder() const { return deviceFolder_; }
    // A local folder of this test's own.
    QString localFolder() const { return local_.path(); }

    // Lists the phone again after a fault cut it off.
    static void reconnect();

    static inline std::unique_ptr<FakeBundle> bundle;
    static inline std::unique_ptr<ADBCommandRunner> adb;
    static inline std::unique_ptr<RecordingRunner> runner;
    static inline std::unique_ptr<ADBDeviceRepository> repository;
    // Where the repositories of this suite keep the clean-ups they owe the phone.
    static inline std::unique_ptr<QTemporaryDir> appData;
    static QString owedCleanupsFile() { return appData->filePath("owed-cleanups.json"); }
    // The app quit and started again: a new repository on the same files.
    static void restartRepository();
    static inline AndroidDevice device;

private:
    QString deviceFolder_;
    QTemporaryDir local_;
};

// A local or phone-side item's modification time, in whole seconds since 1970; the link itself
// for a link.
void setModificationTime(const QString& path, qint64 seconds);
qint64 modificationTime(const QString& path);

// Relative path → content of every file below `folder`, "path/" for every folder, and a mark
// for anything else (a link, a pipe): a copy must bring regular files and folders only.
QMap<QString, QByteArray> treeOf(const QString& folder);
// Runs the event loop until `condition` holds or a minute has passed.
inline bool waitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 60'000);
}
// Command lines of this machine's running processes that mention `text`.
QStringList processesMentioning(const QString& text);

// Every item below `folder` whose name carries a transfer's temporary infix.
QStringList transferLeftovers(const QString& folder);
