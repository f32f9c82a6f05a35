/*
 * Unpacks a tar archive with libarchive into the caller's paths. unpackArchive checks each
 * header's name, type and size against the caller's list, then copyData creates a new file with
 * createFile and streams the entry's blocks into it through writeAll. The first mismatch throws
 * ArchiveRefused and leaves the files written so far.
 */
#include "device/transfer/ArchiveUnpacker.h"

#include <QFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// Owns a descriptor and closes it on destruction, so a throw during a copy still closes it;
// close() reports the result that the destructor would drop.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    int descriptor() const { return descriptor_; }
    // The descriptor is cleared first, so the destructor never closes it again, even when this
    // close fails.
    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

// A new file only: an item already there, a link included, refuses the write.
int createFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL refuses any existing path and O_NOFOLLOW a symbolic link as the last component; the
    // process umask narrows mode 0666.
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        throw ArchiveRefused("a file cannot be created");
    }
    return descriptor;
}

void writeAll(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        // A signal that interrupts the write before it writes anything makes the loop retry; a
        // short write advances and loops for the rest.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw ArchiveRefused("a file cannot be written");
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// The entry's data, in order and without holes, into the file.
void copyData(archive* reader, const ArchiveFile& expected) {
    OpenFile file(createFile(expected.localPath));
    qint64 written = 0;
    for (;;) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) {
            break;
        }
        // Each block must start where the last one ended and must not pass the expected size: with
        // 10 expected and 8 written, a 3-byte block is refused.
        if (status != ARCHIVE_OK || offset != written || qint64(size) > expected.size - written) {
            throw ArchiveRefused("a file's data is damaged");
        }
        writeAll(file.descriptor(), static_cast<const char*>(block), size);
        written += qint64(size);
    }
    // A failed close counts as an incomplete file.
    if (written != expected.size || !file.close()) {
        throw ArchiveRefused("a file is incomplete");
    }
}

} // namespace

void unpackArchive(const QString& archivePath, const ArchiveFiles& files) {
    constexpr size_t readSize = 1024 * 1024;
    ArchiveReader reader(archive_read_new(), &archive_read_free);
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                   readSize) != ARCHIVE_OK) {
        throw ArchiveRefused("the archive cannot be read");
    }
    QSet<QByteArray> written;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        QByteArray name(archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "");
        if (name.startsWith("./")) {
            name.remove(0, 2);
        }
        const auto expected = files.constFind(name);
        // The names already written also catch an entry that appears twice, before createFile
        // could meet its file.
        if (expected == files.constEnd() || written.contains(name)) {
            throw ArchiveRefused("an entry was not asked for");
        }
        // Links, hard links, devices, pipes and folders are never created.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry)) {
            throw ArchiveRefused("an entry is not a regular file");
        }
        if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) != expected->size) {
            throw ArchiveRefused("an entry has another size");
        }
        written.insert(name);
        copyData(reader.get(), *expected);
    }
    // The loop stops on any status other than ARCHIVE_OK; only ARCHIVE_EOF is taken as a clean
    // end.
    if (status != ARCHIVE_EOF) {
        throw ArchiveRefused("the archive is damaged or cut");
    }
    // Every written name is a key of files, so equal counts mean each file asked for was written.
    if (written.size() != files.size()) {
        throw ArchiveRefused("a file is missing from the archive");
    }
}
