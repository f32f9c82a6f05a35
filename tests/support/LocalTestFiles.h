// File helpers of every test that looks at files on the computer, and bytes to fill them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <QtGlobal>

// Writes `content` to `path`, creating missing folders; a failure fails the test.
void writeFile(const QString& path, const QByteArray& content);
// The file's bytes, or "<missing>" when it cannot be read, so that a missing file never
// passes for an empty one.
QByteArray readFile(const QString& path);
// Names of the items directly in a folder, hidden ones included, sorted.
QStringList entryNames(const QString& folder);
// Bytes that are neither text nor compressible, the same for the same size.
QByteArray noiseBytes(qsizetype size);

// The little-endian number of type T at `offset` of `bytes`; 0 when the bytes end before it.
template <typename T> T littleEndian(const QByteArray& bytes, qsizetype offset) {
    return offset >= 0 && offset + qsizetype(sizeof(T)) <= bytes.size()
               ? qFromLittleEndian<T>(bytes.constData() + offset)
               : T(0);
}
