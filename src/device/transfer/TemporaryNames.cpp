/*
 * Recognises this app's temporary names with regular expressions built once, on first use.
 * Transfer, staging and partial names count as removable, while backup names count only as
 * temporary.
 */
#include "device/transfer/TemporaryNames.h"

#include <QRegularExpression>

namespace {

// Matches only upper-case hexadecimal with hyphens, as newTransferIdentifier produces.
const QString identifierPattern =
    QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

} // namespace

bool isRemovableTemporaryName(const QString& name) {
    // DotMatchesEverything lets a partial name whose kept part holds a newline still match.
    static const QRegularExpression removable(
        QStringLiteral("^\\.afm-(transfer|staging)-") + identifierPattern +
            QStringLiteral("$|^\\..+\\.afm-partial-") + identifierPattern + QStringLiteral("$"),
        QRegularExpression::DotMatchesEverythingOption);
    return removable.match(name).hasMatch();
}

bool isTemporaryName(const QString& name) {
    static const QRegularExpression backup(QStringLiteral("^\\.afm-backup-") + identifierPattern +
                                           QStringLiteral("$"));
    return isRemovableTemporaryName(name) || backup.match(name).hasMatch();
}
