/*
 * Builds an application-bundle-shaped folder tree inside a temporary directory for tests. The
 * constructor creates Contents/Resources, and writeFile creates any missing parent folders and
 * writes raw bytes. writeResource and writeExecutable are thin wrappers that pick the folder, with
 * the helper always at Contents/Helpers/adb.
 */
#include "FakeBundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

FakeBundle::FakeBundle() {
    if (!dir_.isValid() || !QDir().mkpath(path() + QStringLiteral("/Contents/Resources"))) {
        throw std::runtime_error("cannot create a temporary bundle");
    }
}

QString FakeBundle::path() const {
    return dir_.filePath(QStringLiteral("Pavrel.app"));
}

void FakeBundle::writeFile(const QString& relativePath, const QByteArray& content) const {
    const QString filePath = QDir(path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    // Truncate replaces earlier content. A failed open or a short write throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size()) {
        throw std::runtime_error("cannot write a bundle file");
    }
}

void FakeBundle::writeExecutable(const QByteArray& content, bool executable) const {
    const QString relative = QStringLiteral("Contents/Helpers/adb");
    writeFile(relative, content);
    // Permissions are set outright, not added, so without `executable` only the owner's read and
    // write bits remain.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        permissions |= QFile::ExeOwner;
    }
    QFile::setPermissions(QDir(path()).filePath(relative), permissions);
}

void FakeBundle::writeResource(const QString& fileName, const QByteArray& content) const {
    writeFile(QStringLiteral("Contents/Resources/") + fileName, content);
}
