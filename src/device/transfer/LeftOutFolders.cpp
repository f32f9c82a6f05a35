/*
 * Tests each prefix that ends before a slash, then the whole path: for "a/b/c" it checks "a",
 * "a/b", then "a/b/c".
 */
#include "device/transfer/LeftOutFolders.h"

bool LeftOutFolders::covers(const QString& relativePath) const {
    if (folders_.isEmpty()) {
        return false;
    }
    qsizetype end = relativePath.indexOf(QLatin1Char('/'));
    while (end >= 0) {
        if (folders_.contains(relativePath.left(end))) {
            return true;
        }
        end = relativePath.indexOf(QLatin1Char('/'), end + 1);
    }
    return folders_.contains(relativePath);
}
