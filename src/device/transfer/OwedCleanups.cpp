/*
 * Keeps owed clean-ups in a list mirrored to a compact JSON array on disk. The constructor loads
 * the file once, keeping usable, distinct entries. add and settle rewrite the whole file only when
 * the list changes, and owedBy returns the matching entries by copy.
 */
#include "device/transfer/OwedCleanups.h"

#include "platform/StandardDirectories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

QJsonObject toJSON(const OwedCleanup& cleanup) {
    return {{"device", cleanup.deviceID},
            {"folder", cleanup.folder},
            {"removals", QJsonArray::fromStringList(cleanup.removals)},
            {"final", cleanup.final},
            {"backup", cleanup.backup}};
}

// Missing or mistyped keys read as empty; isUsable then decides whether the entry stays.
OwedCleanup fromJSON(const QJsonObject& object) {
    OwedCleanup cleanup;
    cleanup.deviceID = object.value("device").toString();
    cleanup.folder = object.value("folder").toString();
    for (const QJsonValue& removal : object.value("removals").toArray()) {
        cleanup.removals.append(removal.toString());
    }
    cleanup.final = object.value("final").toString();
    cleanup.backup = object.value("backup").toString();
    return cleanup;
}

// Only what names an item of this app's can be run: anything else in the file is dropped.
bool isUsable(const OwedCleanup& cleanup) {
    // No device, or nothing to remove and no backup to restore, leaves nothing to run.
    if (cleanup.deviceID.isEmpty() || (cleanup.removals.isEmpty() && cleanup.backup.isEmpty())) {
        return false;
    }
    for (const QString& removal : cleanup.removals) {
        // One removal without the marker in its last component rejects the whole entry.
        if (!QFileInfo(removal).fileName().contains(QLatin1String(".afm-"))) {
            return false;
        }
    }
    // A backup needs the backup prefix and a final name to return to.
    return cleanup.backup.isEmpty() ||
           (QFileInfo(cleanup.backup).fileName().startsWith(QLatin1String(".afm-backup-")) &&
            !cleanup.final.isEmpty());
}

} // namespace

OwedCleanups::OwedCleanups(QString filePath) : filePath_(std::move(filePath)) {
    load();
}

QString OwedCleanups::standardFilePath() {
    return QDir(applicationSupportDirectory()).filePath(QStringLiteral("owed-cleanups.json"));
}

void OwedCleanups::add(OwedCleanup cleanup) {
    // A duplicate is ignored, so it runs once and the file is not rewritten.
    if (!cleanups_.contains(cleanup)) {
        cleanups_.append(std::move(cleanup));
        save();
    }
}

QList<OwedCleanup> OwedCleanups::owedBy(const QString& deviceID) const {
    QList<OwedCleanup> owed;
    for (const OwedCleanup& cleanup : cleanups_) {
        if (cleanup.deviceID == deviceID) {
            owed.append(cleanup);
        }
    }
    return owed;
}

void OwedCleanups::settle(const OwedCleanup& cleanup) {
    // Saves only when at least one equal entry was removed.
    if (cleanups_.removeAll(cleanup) > 0) {
        save();
    }
}

void OwedCleanups::load() {
    if (filePath_.isEmpty()) {
        return;
    }
    QFile file(filePath_);
    // A missing or unreadable file starts an empty list.
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Anything that is not a JSON array yields no entries.
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const OwedCleanup cleanup = fromJSON(value.toObject());
        if (isUsable(cleanup) && !cleanups_.contains(cleanup)) {
            cleanups_.append(cleanup);
        }
    }
}

void OwedCleanups::save() const {
    if (filePath_.isEmpty()) {
        return;
    }
    QDir().mkpath(QFileInfo(filePath_).path());
    QJsonArray array;
    for (const OwedCleanup& cleanup : cleanups_) {
        array.append(toJSON(cleanup));
    }
    // A failed save loses nothing of the user's: the items are hidden and the next transfer
    // into the folder tidies them as leftovers.
    QSaveFile file(filePath_);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
        // commit replaces the file in one step, so an interrupted save leaves the old file whole.
        file.commit();
    }
}
