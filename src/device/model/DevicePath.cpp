/*
 * Joins and splits path texts with string operations alone, touching no filesystem. Trailing
 * slashes are first stripped by withoutTrailingSlashes, which keeps a lone "/" so that the root
 * survives.
 */
#include "device/model/DevicePath.h"

namespace {

QString withoutTrailingSlashes(const QString& path) {
    qsizetype end = path.size();
    // end > 1 never removes the first character, so "///" becomes "/" and "" stays empty.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    return path.left(end);
}

} // namespace

QString appendingPathComponent(const QString& parent, const QString& component) {
    qsizetype start = 0;
    while (start < component.size() && component.at(start) == QLatin1Char('/')) {
        ++start;
    }
    const QString name = component.mid(start);
    const QString base = withoutTrailingSlashes(parent);
    // An empty parent gives the component alone, with leading slashes dropped: ("", "/a") gives
    // "a". ("/sdcard/", "DCIM") gives "/sdcard/DCIM", and ("/", "DCIM") gives "/DCIM".
    if (base.isEmpty()) {
        return name;
    }
    if (name.isEmpty()) {
        return base;
    }
    if (base == QLatin1String("/")) {
        return base + name;
    }
    return base + QLatin1Char('/') + name;
}

QString deletingLastPathComponent(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    // A path without a slash has no parent and gives the empty text. "/sdcard" gives "/", and
    // "/a//b" gives "/a" once the slashes before "b" are trimmed.
    if (slash < 0) {
        return {};
    }
    if (slash == 0) {
        return QStringLiteral("/");
    }
    return withoutTrailingSlashes(trimmed.left(slash));
}

QString lastPathComponent(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/")) {
        return trimmed;
    }
    // With no slash, lastIndexOf gives -1, so the whole text is kept: "file.txt" stays "file.txt".
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isValidName(const QString& name) {
    // The checks run on the trimmed text, so " .. " is rejected like ".." and " a " is accepted.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..") &&
           !trimmed.contains(QLatin1Char('/')) && !trimmed.contains(QChar(u'\0'));
}
