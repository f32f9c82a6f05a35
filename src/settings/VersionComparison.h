// Ordering of release versions: numbers between points, compared from the left.
#pragma once

#include <QString>

// 1 when `a` is newer than `b`, -1 when older, 0 when equal. Empty pieces are dropped, a
// missing piece counts as 0 and so does a piece that is not a whole number ("2beta") or
// overflows 64 bits: 1.2 equals 1.2.0, 1.10 is newer than 1.9, 1.2beta equals 1.0.
int compareVersions(const QString& a, const QString& b);
