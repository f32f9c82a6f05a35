// Unpacks a tar archive that a phone sent into files the caller names. The archive is untrusted:
// only regular files that were asked for are written, each once, with the size asked for, to
// the path given for it (never to a path taken from the archive), and never through a link.
// Anything else refuses the whole archive.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <exception>

struct ArchiveFile {
    qint64 size = 0;
    // Where the file's bytes go; a new file, created there.
    QString localPath;
};

// By the name the archive carries, without a leading "./".
using ArchiveFiles = QHash<QByteArray, ArchiveFile>;

class ArchiveRefused : public std::exception {
public:
    explicit ArchiveRefused(const char* why) : why_(why) {}
    const char* what() const noexcept override { return why_; }

private:
    const char* why_;
};

// Writes every file of `files` from the archive at archivePath, or throws ArchiveRefused: an entry
// that is not a regular file, a name not asked for or met twice, a size other than the one asked
// for, a file missing, a damaged or cut archive, a file that cannot be created. What was written
// before the refusal stays for the caller to discard. Bytes after the archive's end are not read.
void unpackArchive(const QString& archivePath, const ArchiveFiles& files);
