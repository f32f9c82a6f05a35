/*
 * Names items moving between the device and a local folder and finds which names clash. Upload
 * names compare exactly with the device folder's entries. Download names compare through
 * localNameKey, under the comparison inferred from the local folder's entries or its file system
 * type. The conflict functions list clashes to ask about; the make…Items functions then give each
 * item its final name and add each chosen name to the taken set, so later items of the batch avoid
 * it.
 */
#include "browser/NameConflicts.h"

#include "device/model/DeviceRepositoryError.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <unistd.h>
#endif

namespace {

// The trailing slash is stripped so a folder URL ending in /Photos/ yields Photos, not an empty
// name.
QString urlName(const QUrl& url) {
    return QFileInfo(url.adjusted(QUrl::StripTrailingSlash).toLocalFile()).fileName();
}

// As a path extension: what follows the last dot, unless the dot starts or ends the name.
QString extensionOf(const QString& name) {
    // Example: "archive.tar.gz" gives "gz", while ".bashrc" and "notes." give no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1 ? name.mid(dot + 1) : QString();
}

// For a folder without an entry to try: FAT and exFAT volumes, and ext4 folders with case
// folding switched on, ignore letter case.
bool folderTypeIgnoresCase(const QString& folderPath) {
#ifdef Q_OS_LINUX
    constexpr long fatMagic = 0x4d44;
    constexpr long exfatMagic = 0x2011bab0;
    struct statfs volume {};
    if (statfs(QFile::encodeName(folderPath).constData(), &volume) == 0 &&
        (volume.f_type == fatMagic || volume.f_type == exfatMagic)) {
        return true;
    }
    // Otherwise the folder itself is asked for its inode flags; a folder that cannot be opened
    // counts as exact.
    const int descriptor =
        open(QFile::encodeName(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    // FS_CASEFOLD_FL of the folder's inode flags, which the kernel hands over as an int.
    constexpr int caseFoldFlag = 0x40000000;
    int flags = 0;
    const bool folds = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & caseFoldFlag);
    close(descriptor);
    return folds;
#else
    Q_UNUSED(folderPath);
    return false;
#endif
}

} // namespace

// Example: "photo.jpg" tries "photo(2).jpg", then "photo(3).jpg" and so on; "archive.tar.gz" gives
// "archive.tar(2).gz" and ".bashrc" gives ".bashrc(2)".
QString alternativeName(const QString& name, const std::function<bool(const QString&)>& isTaken) {
    const QString extension = extensionOf(name);
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    for (int number = 2;; ++number) {
        QString candidate = base + QLatin1Char('(') + QString::number(number) + QLatin1Char(')');
        if (!extension.isEmpty()) {
            candidate += QLatin1Char('.') + extension;
        }
        if (!isTaken(candidate)) {
            return candidate;
        }
    }
}

// The name is put in NFC and then case-folded, so a precomposed é and an e with a combining accent
// get one key, as do Photo and PHOTO.
QString localNameKey(const QString& name, LocalNameComparison comparison) {
    return comparison == LocalNameComparison::exact
               ? name
               : name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

LocalNameComparison localNameComparison(const QString& folderPath) {
    const QDir folder(folderPath);
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QSet<QString> entrySet(entries.begin(), entries.end());
    // Each entry is tried under other letter case: upper case, or lower case when it is already
    // upper. A variant equal to the entry, or listed in the folder itself, proves nothing and is
    // skipped. The first other variant settles the question, since a file system that tells case
    // apart would not find it.
    for (const QString& entry : entries) {
        const QString upper = entry.toUpper();
        const QString other = upper != entry ? upper : entry.toLower();
        if (other == entry || entrySet.contains(other)) {
            continue;
        }
        const QFileInfo variant(folder.filePath(other));
        // isSymLink also counts a link whose target is missing, which exists() reports as absent.
        return variant.exists() || variant.isSymLink() ? LocalNameComparison::ignoringCase
                                                       : LocalNameComparison::exact;
    }
    // No entry could be tested, as in an empty folder or one holding only digit names, so the
    // volume type decides.
    return folderTypeIgnoresCase(folderPath) ? LocalNameComparison::ignoringCase
                                             : LocalNameComparison::exact;
}

// Batch names join the set when first seen, so the second of two same-named URLs is a conflict;
// a.txt twice into an empty folder gives [a.txt].
QStringList uploadConflicts(const QList<QUrl>& urls, const QList<DeviceFile>& folderEntries) {
    QSet<QString> names;
    for (const DeviceFile& entry : folderEntries) {
        names.insert(entry.name);
    }
    QStringList conflicts;
    for (const QUrl& url : urls) {
        const QString name = urlName(url);
        if (names.contains(name)) {
            if (!conflicts.contains(name)) {
                conflicts.append(name);
            }
        } else {
            names.insert(name);
        }
    }
    return conflicts;
}

// Each chosen name joins this copy of existingNames, so two same-named URLs become x and x(2) with
// alternatives on; with them off, names stay as they are.
QList<UploadItem> makeUploadItems(const QList<QUrl>& urls, QSet<QString> existingNames,
                                  bool useAlternativeNames) {
    QList<UploadItem> items;
    for (const QUrl& url : urls) {
        QString name = urlName(url);
        if (useAlternativeNames && existingNames.contains(name)) {
            name = alternativeName(
                name, [&](const QString& candidate) { return existingNames.contains(candidate); });
        }
        existingNames.insert(name);
        items.append({url, name});
    }
    return items;
}

QStringList downloadConflicts(const QList<DeviceFile>& files, const QUrl& folder) {
    // Keys are compared rather than names, so Photo.JPG clashes with photo.jpg in a case-ignoring
    // folder.
    const LocalFolderNames existing = existingNames(folder);
    QSet<QString> keys;
    for (const QString& name : existing.names) {
        keys.insert(localNameKey(name, existing.comparison));
    }
    QStringList conflicts;
    for (const DeviceFile& file : files) {
        if (keys.contains(localNameKey(file.name, existing.comparison))) {
            conflicts.append(file.name);
        }
    }
    return conflicts;
}

QList<DownloadItem> makeDownloadItems(const QList<DeviceFile>& files,
                                      const LocalFolderNames& existingNames,
                                      bool useAlternativeNames) {
    const LocalNameComparison comparison = existingNames.comparison;
    QSet<QString> taken;
    for (const QString& name : existingNames.names) {
        taken.insert(localNameKey(name, comparison));
    }
    // Keying each candidate makes alternativeName skip names that are taken in another letter
    // case.
    const auto isTaken = [&](const QString& candidate) {
        return taken.contains(localNameKey(candidate, comparison));
    };
    QList<DownloadItem> items;
    for (const DeviceFile& file : files) {
        QString name = file.name;
        if (useAlternativeNames && isTaken(name)) {
            name = alternativeName(name, isTaken);
        }
        taken.insert(localNameKey(name, comparison));
        items.append({file, name});
    }
    return items;
}

LocalFolderNames existingNames(const QUrl& folder) {
    const QString path = folder.toLocalFile();
    // An unreadable folder lists nothing, and its comparison is still worked out.
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return {{entries.begin(), entries.end()}, localNameComparison(path)};
}

void ensureComputerSpace(qint64 required, const QUrl& folder) {
    if (required < 1) {
        return;
    }
    const QStorageInfo volume(folder.toLocalFile());
    // An invalid or unready volume, or a negative free-space figure, passes; 500 bytes needed with
    // 200 free throws.
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0 &&
        volume.bytesAvailable() < required) {
        throw DeviceRepositoryError::insufficientMacStorage(required, volume.bytesAvailable());
    }
}
