/*
 * Finds name clashes for uploads and downloads, and the numbered names that avoid them. Upload
 * names compare exactly against the device folder's entries. Download names compare by
 * localNameKey against the local folder's listing, and downloadConflicts also checks the exact
 * path on disk. Both make functions add each chosen name to their taken set, so later items of the
 * same batch cannot reuse it. ensureMacSpace compares a required byte count with the destination
 * volume's free space.
 */
#include "browser/TransferNames.h"

#include "device/model/DeviceRepositoryError.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

QString urlName(const QUrl& url) {
    // Stripping the trailing slash lets a folder URL yield the folder's own name instead of an
    // empty one.
    return QFileInfo(url.adjusted(QUrl::StripTrailingSlash).toLocalFile()).fileName();
}

// As a path extension: what follows the last dot, unless the dot starts or ends the name.
QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // For example, "photo.jpg" gives "jpg", while ".bashrc" and "name." give no extension.
    return dot > 0 && dot < name.size() - 1 ? name.mid(dot + 1) : QString();
}

QString localPath(const QUrl& folder, const QString& name) {
    return QDir(folder.toLocalFile()).filePath(name);
}

} // namespace

QString alternativeName(const QString& name, const std::function<bool(const QString&)>& isTaken) {
    const QString extension = extensionOf(name);
    // The base drops the extension and its dot: "photo.jpg" yields base "photo", and the
    // candidates run "photo(2).jpg", "photo(3).jpg" and so on.
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    // Numbers start at 2, and the loop ends only when isTaken refuses a candidate.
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

QString localNameKey(const QString& name) {
    // Form D splits an accented letter into its base letter and a combining mark. Removing
    // non-spacing marks then turns "é" into "e" before case folding.
    QString decomposed = name.normalized(QString::NormalizationForm_D);
    decomposed.removeIf(
        [](QChar character) { return character.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

QStringList uploadConflicts(const QList<QUrl>& urls, const QList<DeviceFile>& folderEntries) {
    QSet<QString> names;
    for (const DeviceFile& entry : folderEntries) {
        names.insert(entry.name);
    }
    QStringList conflicts;
    for (const QUrl& url : urls) {
        const QString name = urlName(url);
        // A name already in the folder, or earlier in the batch, is a conflict and is listed once.
        // A new name is recorded so that a second copy later in the batch is caught.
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

// `existingNames` is taken by value because it grows as each name is chosen.
QList<UploadItem> makeUploadItems(const QList<QUrl>& urls, QSet<QString> existingNames,
                                  bool useAlternativeNames) {
    QList<UploadItem> items;
    for (const QUrl& url : urls) {
        QString name = urlName(url);
        // Without alternative names, a clashing name is kept as it is.
        if (useAlternativeNames && existingNames.contains(name)) {
            name = alternativeName(
                name, [&](const QString& candidate) { return existingNames.contains(candidate); });
        }
        // Every chosen name is recorded. With alternatives on, two batch items named "a.txt"
        // become "a.txt" and "a(2).txt".
        existingNames.insert(name);
        items.append({url, name});
    }
    return items;
}

QStringList downloadConflicts(const QList<DeviceFile>& files, const QUrl& folder) {
    QSet<QString> keys;
    for (const QString& name : existingNames(folder)) {
        keys.insert(localNameKey(name));
    }
    QStringList conflicts;
    for (const DeviceFile& file : files) {
        // The first test looks up the exact path. The second catches names that differ only in
        // case or accents, so "Photo.JPG" clashes with "photo.jpg".
        if (QFileInfo::exists(localPath(folder, file.name)) ||
            keys.contains(localNameKey(file.name))) {
            conflicts.append(file.name);
        }
    }
    return conflicts;
}

QList<DownloadItem> makeDownloadItems(const QList<DeviceFile>& files,
                                      const QSet<QString>& existingNames,
                                      bool useAlternativeNames) {
    QSet<QString> taken;
    for (const QString& name : existingNames) {
        taken.insert(localNameKey(name));
    }
    // Both the candidate and the taken set are compared in folded key form.
    const auto isTaken = [&](const QString& candidate) {
        return taken.contains(localNameKey(candidate));
    };
    QList<DownloadItem> items;
    for (const DeviceFile& file : files) {
        QString name = file.name;
        if (useAlternativeNames && isTaken(name)) {
            name = alternativeName(name, isTaken);
        }
        // The chosen name's key joins the taken set, so later files of the batch avoid it as well.
        taken.insert(localNameKey(name));
        items.append({file, name});
    }
    return items;
}

QSet<QString> existingNames(const QUrl& folder) {
    const QStringList entries =
        QDir(folder.toLocalFile())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return {entries.begin(), entries.end()};
}

void ensureMacSpace(qint64 required, const QUrl& folder) {
    // A zero or negative requirement needs no check.
    if (required < 1) {
        return;
    }
    const QStorageInfo volume(folder.toLocalFile());
    // Only a valid, ready volume with a nonnegative free-space figure can fail the check; in any
    // other case it passes.
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0 &&
        volume.bytesAvailable() < required) {
        throw DeviceRepositoryError::insufficientMacStorage(required, volume.bytesAvailable());
    }
}
