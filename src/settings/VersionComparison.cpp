/*
 * Splits each version at its points into 64-bit numbers and compares them position by position,
 * reading missing positions as 0.
 */
#include "settings/VersionComparison.h"

#include <QList>
#include <QRegularExpression>

namespace {

// An optional sign and decimal digits only; anything else, or an overflow, is 0.
qint64 pieceNumber(const QString& piece) {
    // The whole piece must match, so " 2" or "2beta" gives 0.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    if (!wholeNumber.match(piece).hasMatch()) {
        return 0;
    }
    bool fits = false;
    // toLongLong reports an overflow through `fits`, so a 20-digit piece also gives 0.
    const qint64 number = piece.toLongLong(&fits);
    return fits ? number : 0;
}

QList<qint64> versionNumbers(const QString& version) {
    QList<qint64> numbers;
    // SkipEmptyParts makes "1..2" and "1.2." read as {1, 2}.
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        numbers.append(pieceNumber(piece));
    }
    return numbers;
}

} // namespace

int compareVersions(const QString& a, const QString& b) {
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    // Runs to the longer list; value() returns 0 past the end. For "1.2" against "1.2.1", index 2
    // compares 0 with 1 and gives -1.
    for (qsizetype index = 0; index < qMax(left.size(), right.size()); ++index) {
        const qint64 leftNumber = left.value(index);
        const qint64 rightNumber = right.value(index);
        if (leftNumber != rightNumber) {
            return leftNumber > rightNumber ? 1 : -1;
        }
    }
    return 0;
}
