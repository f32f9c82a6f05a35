// Names of transferred items: which ones clash with what the destination holds, and the
// "photo(2).jpg" names that avoid the clash. On the computer's side names compare as the
// destination folder's file system compares them.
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

// How the file system of a folder on the computer tells two names apart: ext4 and most Linux
// file systems exactly; FAT, exFAT, ext4 folders with case folding and the Mac's volumes
// without regard to letter case.
enum class LocalNameComparison { exact, ignoringCase };

// The names in a local folder, hidden ones included, and how its file system compares them.
struct LocalFolderNames {
    QSet<QString> names;
    LocalNameComparison comparison = LocalNameComparison::exact;
};

// The form in which two local names are the same file under `comparison`; ignoring case
// also treats the composed and decomposed forms of a letter as one, as those systems do.
QString localNameKey(const QString& name, LocalNameComparison comparison);
// Asks the folder's file system: where an entry can be found under other letter case it
// ignores case; where the folder has no entry to try, its type says.
LocalNameComparison localNameComparison(const QString& folderPath);

// Names that are taken in the device folder or twice in the batch, each once, in URL order.
QStringList uploadConflicts(const QList<QUrl>& urls, const QList<DeviceFile>& folderEntries);
QList<UploadItem> makeUploadItems(const QList<QUrl>& urls, QSet<QString> existingNames,
                                  bool useAlternativeNames);

// The names of `files` that already exist in the local folder, in order.
QStringList downloadConflicts(const QList<DeviceFile>& files, const QUrl& folder);
QList<DownloadItem> makeDownloadItems(const QList<DeviceFile>& files,
                                      const LocalFolderNames& existingNames,
                                      bool useAlternativeNames);
// The names in a local folder; none when it cannot be read.
LocalFolderNames existingNames(const QUrl& folder);

// Throws insufficientMacStorage when the folder's volume reports less free space than
// `required`; an unreadable volume passes.
void ensureComputerSpace(qint64 required, const QUrl& folder);
