/*
 * Creates a folder with mode 0700 through POSIX calls, and removes folder trees with
 * std::filesystem.
 */
#include "media/cache/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

bool makePrivateFolder(const QString& path) {
    // Qt creates the parents with default modes. Only the last component is made with 0700, and a
    // failed mkdir, such as on an existing path, is left to the lstat check.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    ::mkdir(native.constData(), 0700);
    struct stat status {};
    // lstat, not stat, so a symbolic link at the path is seen as a link and rejected.
    if (::lstat(native.constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != ::geteuid()) {
        return false;
    }
    // Only the permission bits are compared, so a folder already at 0700 is not changed.
    return (status.st_mode & 07777) == 0700 || ::chmod(native.constData(), 0700) == 0;
}

bool removeFolderTree(const QString& path) {
    // remove_all looks at each entry without following links and removes a link as a file.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                error);
    return !error;
}
