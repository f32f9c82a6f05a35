// Names of transferred items: which ones clash with what the destination holds, and the
// "photo(2).jpg" names that avoid the clash. On the computer's side names compare as its
// file systems usually do, ignoring case and diacritics.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

struct UploadItem {
    QUrl url;
    // The name it gets on the device.
    QString name;
};

struct DownloadItem {
    DeviceFile file;
    // The name it gets on the computer.
    QString name;
};

// The first of base(2).ext, base(3).ext, … that `isTaken` refuses.
QString alternativeName(const QString& name, const std::function<bool(const QString&)>& isTaken);

// The form in which two local names are the same file: case folded, diacritics removed.
QString localNameKey(const QString& name);

// Names that are taken in the device folder or twice in the batch, each once, in URL order.
QStringList uploadConflicts(const QList<QUrl>& urls, const QList<DeviceFile>& folderEntries);
QList<UploadItem> makeUploadItems(const QList<QUrl>& urls, QSet<QString> existingNames,
                                  bool useAlternativeNames);

// The names of `files` that already exist in the local folder, in order.
QStringList downloadConflicts(const QList<DeviceFile>& files, const QUrl& folder);
QList<DownloadItem> makeDownloadItems(const QList<DeviceFile>& files,
                                      const QSet<QString>& existingNames, bool useAlternativeNames);
// The names in a local folder, hidden ones included; none when it cannot be read.
QSet<QString> existingNames(const QUrl& folder);

// Throws insufficientMacStorage when the folder's volume reports less free space than
// `required`; an unreadable volume passes.
void ensureMacSpace(qint64 required, const QUrl& folder);
