// A device whose /sdcard is a local folder, for tests of the thumbnail service: reads
// prefixes and ranges and copies files as the adb repository would, counts what it copied, and can
// hold copies until the test lets them finish. Everything else is not for the thumbnail service.
#pragma once

#include "async/OneShotWaiters.h"
#include "device/repository/DeviceRepository.h"
#include "media/FilePieces.h"

#include <QStringList>

class LocalFolderRepository : public DeviceRepository {
public:
    explicit LocalFolderRepository(QString root) : root_(std::move(root)) {}

    QString hostPath(const QString& devicePath) const;

    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override;
    Task<QByteArray> readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                   AndroidDevice device) override;
    Task<TransferOutcome> download(DeviceFile file, DownloadDestination destination, QString name,
                                   AndroidDevice device, std::optional<qint64> expectedBytes,
                                   TransferProgressHandler progress) override;

    // Downloads wait after copying until releaseDownloads().
    void holdDownloads(bool hold) { holdDownloads_ = hold; }
    void releaseDownloads();
    qsizetype heldDownloads() const { return waiters_.count(); }

    // Forgets the prefixes, ranges and bytes read so far.
    void forgetReads() {
        prefixRequests.clear();
        rangeRequests.clear();
        reads.clear();
        bytesCopied = 0;
    }

    QList<qint64> prefixRequests;
    // Offset and length of each range asked for.
    QList<std::pair<qint64, qint64>> rangeRequests;
    // Where the bytes of each prefix and range read lay.
    QList<FileStretch> reads;
    int downloads = 0;
    qint64 bytesCopied = 0;
    QStringList downloadFolders;

    Task<QList<AndroidDevice>> devices() override;
    Task<AndroidDevice> connect(QString host, QString port) override;
    Task<void> pair(QString host, QString port, QString code) override;
    Task<AndroidDevice> switchToWiFi(AndroidDevice device, QString port) override;
    Task<void> disconnect(AndroidDevice device) override;
    Task<DeviceInfo> fetchDeviceInfo(AndroidDevice device) override;
    Task<bool> directoryExists(QString path, AndroidDevice device) override;
    Task<QList<DeviceFile>> listFiles(QString path, AndroidDevice device) override;
    Task<std::optional<qint64>> totalSize(QList<DeviceFile> files, AndroidDevice device) override;
    Task<std::optional<qint64>> availableSpace(QString path, AndroidDevice device) override;
    Task<void> createFolder(QString name, QString parentPath, AndroidDevice device) override;
    Task<void> deleteItem(DeviceFile file, AndroidDevice device) override;
    Task<void> renameItem(DeviceFile file, QString newName, AndroidDevice device) override;
    Task<SearchOutcome> search(QString folder, QString pattern, bool includeHidden, int limit,
                               AndroidDevice device, SearchResultsHandler found) override;
    Task<TransferOutcome> upload(QUrl localURL, QString remoteFolder, QString name,
                                 AndroidDevice device, std::optional<qint64> expectedBytes,
                                 TransferProgressHandler progress) override;

private:
    QString root_;
    bool holdDownloads_ = false;
    OneShotWaiters<void> waiters_;
};
