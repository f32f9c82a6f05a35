/*
 * Resolves paths inside a bundle laid out as Contents/Resources. main() takes the bundle as two
 * folders above the executable's folder, so Bundle/Contents/MacOS/app gives Bundle.
 */
#include "platform/AppBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

AppBundle::AppBundle(QString bundlePath) : bundlePath_(std::move(bundlePath)) {}

AppBundle AppBundle::main() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.cdUp();
    dir.cdUp();
    return AppBundle(dir.absolutePath());
}

QString AppBundle::filePath(const QString& relative) const {
    return QDir(bundlePath_).filePath(relative);
}

QString AppBundle::resourcePath(const QString& name, const QString& extension) const {
    const QString path = filePath(QStringLiteral("Contents/Resources/%1.%2").arg(name, extension));
    // A missing file or a folder of that name gives an empty string.
    return QFileInfo(path).isFile() ? path : QString();
}
