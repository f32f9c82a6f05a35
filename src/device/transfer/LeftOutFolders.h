// The folders of a merge that are left out together with everything below them.
#pragma once

#include <QSet>
#include <QString>

class LeftOutFolders {
public:
    // `relativePath` is relative to the merge's root, without a leading or trailing "/".
    void add(const QString& relativePath) { folders_.insert(relativePath); }
    // True when the path is one of the folders or lies below one.
    bool covers(const QString& relativePath) const;

private:
    QSet<QString> folders_;
};
