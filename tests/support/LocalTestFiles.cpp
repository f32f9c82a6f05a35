/*
 * Small file helpers for tests: writing reports a gtest failure instead of throwing, reading marks
 * a missing file with a sentinel, and noise is seeded by its size so it repeats.
 */
#include "LocalTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

void writeFile(const QString& path, const QByteArray& content) {
    // Parent folders are made first, so a path in a new subfolder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList entryNames(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray noiseBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Seeded with the size, so two calls for 1000 bytes give the same bytes while other sizes are
    // seeded differently.
    QRandomGenerator generator(static_cast<quint32>(size));
    for (qsizetype index = 0; index < size; ++index) {
        bytes[index] = static_cast<char>(generator.bounded(256));
    }
    return bytes;
}
