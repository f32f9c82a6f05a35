/*
 * Keeps the parts of one file read so far as a map from offset to bytes, with pieces disjoint and
 * never adjacent. missing walks the map to find the gaps in a wanted stretch. add relies on
 * missing so that only the unheld parts of new bytes are stored, each joined with the neighbours
 * it touches. bytes answers only when a whole stretch is held, while copy fills unheld bytes with
 * zeros.
 */
#include "media/FilePieces.h"

#include <algorithm>
#include <cstring>

// The size is raised to the head's length, so a head longer than the stated size is never cut off.
FilePieces::FilePieces(QByteArray head, qint64 fileSize)
    : fileSize_(std::max<qint64>(fileSize, head.size())) {
    if (!head.isEmpty()) {
        pieces_.emplace(0, std::move(head));
    }
}

QByteArray FilePieces::head() const {
    const auto first = pieces_.find(0);
    return first == pieces_.end() ? QByteArray() : first->second;
}

QList<FileStretch> FilePieces::missing(FileStretch wanted) const {
    // Negative offsets are clamped to 0 and the end to the file size, so a stretch reaching past
    // the end reports only its part inside the file.
    qint64 position = std::max<qint64>(wanted.offset, 0);
    const qint64 end = std::min(wanted.end(), fileSize_);
    QList<FileStretch> gaps;
    // Start from the last piece at or before position, since that piece may already cover it.
    auto piece = pieces_.upper_bound(position);
    if (piece != pieces_.begin()) {
        --piece;
    }
    for (; position < end && piece != pieces_.end(); ++piece) {
        const qint64 pieceEnd = piece->first + piece->second.size();
        if (pieceEnd <= position) {
            continue;
        }
        // With pieces [0,100) and [200,300) and wanted [50,250), the first piece moves position to
        // 100. The second yields the gap [100,200) and moves position to 300, past 250, so that
        // gap is the only one.
        if (piece->first > position) {
            gaps.append({position, std::min(piece->first, end) - position});
        }
        position = std::max(position, pieceEnd);
    }
    // What is left after the last piece that overlaps, up to the clamped end.
    if (position < end) {
        gaps.append({position, end - position});
    }
    return gaps;
}

QList<FileStretch> FilePieces::missing(QList<FileStretch> wanted) const {
    // Sorting by offset lets each gap be merged only with the last one. With nothing held, wanted
    // [10,20) and [0,10) give one gap [0,20).
    std::sort(wanted.begin(), wanted.end(),
              [](FileStretch one, FileStretch other) { return one.offset < other.offset; });
    QList<FileStretch> gaps;
    for (const FileStretch& stretch : wanted) {
        for (const FileStretch& gap : missing(stretch)) {
            if (!gaps.isEmpty() && gaps.last().end() >= gap.offset) {
                gaps.last().length = std::max(gaps.last().end(), gap.end()) - gaps.last().offset;
            } else {
                gaps.append(gap);
            }
        }
    }
    return gaps;
}

void FilePieces::add(qint64 offset, const QByteArray& bytes) {
    // Bytes past the file size are dropped.
    const qint64 end = std::min(offset + bytes.size(), fileSize_);
    // Only the unheld parts of the new bytes are stored, so bytes already held are never replaced.
    for (const FileStretch& gap : missing(FileStretch{offset, end - offset})) {
        QByteArray joined = bytes.mid(gap.offset - offset, gap.length);
        qint64 start = gap.offset;
        // A piece starting exactly at the gap's end touches it, so it is appended to the new
        // bytes.
        auto next = pieces_.find(gap.end());
        if (next != pieces_.end()) {
            joined += next->second;
            pieces_.erase(next);
        }
        // The piece before the gap is joined in front when it ends exactly at the gap's start,
        // which keeps pieces from touching.
        auto before = pieces_.lower_bound(start);
        if (before != pieces_.begin()) {
            --before;
            if (before->first + before->second.size() == start) {
                start = before->first;
                joined = before->second + joined;
                pieces_.erase(before);
            }
        }
        pieces_.emplace(start, std::move(joined));
    }
}

std::optional<QByteArray> FilePieces::bytes(FileStretch stretch) const {
    if (stretch.offset < 0 || stretch.length < 0 || stretch.end() > fileSize_ ||
        !missing(stretch).isEmpty()) {
        return std::nullopt;
    }
    // A wholly held stretch lies inside one piece because touching pieces are always joined, so
    // one mid is enough.
    auto piece = pieces_.upper_bound(stretch.offset);
    // Nothing starts at or before the offset, so only an empty stretch can be answered.
    if (piece == pieces_.begin()) {
        return stretch.length == 0 ? std::optional(QByteArray()) : std::nullopt;
    }
    --piece;
    return piece->second.mid(stretch.offset - piece->first, stretch.length);
}

void FilePieces::copy(qint64 offset, char* out, qint64 length) const {
    // Zeroed first so gaps read as zeros; pieces then overwrite the parts they hold.
    std::memset(out, 0, size_t(length));
    auto piece = pieces_.upper_bound(offset);
    if (piece != pieces_.begin()) {
        --piece;
    }
    for (; piece != pieces_.end() && piece->first < offset + length; ++piece) {
        // Each piece is clipped to the requested window.
        const qint64 from = std::max(offset, piece->first);
        const qint64 to = std::min(offset + length, piece->first + piece->second.size());
        if (from < to) {
            std::memcpy(out + (from - offset), piece->second.constData() + (from - piece->first),
                        size_t(to - from));
        }
    }
}

qint64 FilePieces::heldBytes() const {
    qint64 held = 0;
    for (const auto& [offset, bytes] : pieces_) {
        held += bytes.size();
    }
    return held;
}
