// The progress of the one running transfer, as the progress sheet shows it.
#pragma once

#include <QString>
#include <QUuid>
#include <QVariant>

#include <optional>

struct FileTransferState {
    enum class Direction { upload, download };

    QUuid id;
    Direction direction = Direction::upload;
    int totalItemCount = 0;
    // 1-based; 0 before the first item.
    int currentItemIndex = 0;
    QString currentFileName;
    double fractionCompleted = 0;
    std::optional<double> bytesPerSecond;
    // Seconds.
    std::optional<double> estimatedTimeRemaining;
    bool isPreparing = true;
    bool isCancelling = false;
    bool isWaitingForConnection = false;

    static FileTransferState started(Direction direction, int totalItemCount);

    // "1.2 MB/s" in the interface language; absent while no speed is known.
    std::optional<QString> speedText() const;
    // The fields by name for QML; absent values are undefined.
    QVariantMap toVariant() const;

    bool operator==(const FileTransferState&) const = default;
};

// "upload" or "download", as events write it.
QString directionName(FileTransferState::Direction direction);
