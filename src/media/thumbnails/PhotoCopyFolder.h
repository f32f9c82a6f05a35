// Where whole photos copied from the phone wait to be decoded: one private folder for this
// run under `root` (mode 0700, a random name), a folder of its own inside it for each copy.
// A run holds a lock on its folder while it lives; folders whose lock nobody holds were left by
// a run that ended without removing them, a crash, and are removed when the next run makes
// its own. Thread-safe; the disk work belongs on a worker thread.
#pragma once

#include <QString>

#include <mutex>
#include <optional>

class PhotoCopyFolder {
public:
    explicit PhotoCopyFolder(QString root);
    // Removes this run's folder with every copy still in it.
    ~PhotoCopyFolder();
    PhotoCopyFolder(const PhotoCopyFolder&) = delete;
    PhotoCopyFolder& operator=(const PhotoCopyFolder&) = delete;

    // "Copies" in the user's caches folder.
    static QString defaultRoot();

    // Makes the run's folder and sweeps what ended runs left, unless done already; false when
    // no private folder can be made.
    bool prepare();

    // A new empty folder for one copy, made after prepare(); none when no private folder can
    // be made.
    std::optional<QString> newFolder();

private:
    bool prepareRunFolder();

    QString root_;
    std::mutex mutex_;
    QString runFolder_;
    // The run's lock, held open for the life of the run.
    int lock_ = -1;
};
