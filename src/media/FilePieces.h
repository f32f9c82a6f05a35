// What has been read of a photo on the phone: its first bytes and stretches further in, kept
// apart so that each byte is read once, whatever order the reads come in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <map>
#include <optional>

struct FileStretch {
    qint64 offset = 0;
    qint64 length = 0;

    qint64 end() const { return offset + length; }
    bool operator==(const FileStretch&) const = default;
};

class FilePieces {
public:
    // The file's first bytes; `fileSize` is at least their number.
    FilePieces(QByteArray head, qint64 fileSize);

    qint64 fileSize() const { return fileSize_; }
    // The bytes held from the start on, without a gap.
    QByteArray head() const;
    // What of `wanted` is not held yet, in file order, cut to the file.
    QList<FileStretch> missing(FileStretch wanted) const;
    // The same for several stretches, with gaps that touch joined into one.
    QList<FileStretch> missing(QList<FileStretch> wanted) const;
    // Bytes read at `offset`; those already held are kept as they were.
    void add(qint64 offset, const QByteArray& bytes);
    // The bytes of `stretch`, when all of them are held.
    std::optional<QByteArray> bytes(FileStretch stretch) const;
    // `length` bytes from `offset` into `out`, zeros where nothing is held.
    void copy(qint64 offset, char* out, qint64 length) const;
    qint64 heldBytes() const;

private:
    qint64 fileSize_;
    // Disjoint and never touching: adjacent pieces are joined.
    std::map<qint64, QByteArray> pieces_;
};
