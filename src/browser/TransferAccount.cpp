/*
 * Folds the outcomes of single items into one transfer total, then renders that total as a
 * localized one-line summary and as a map for QML. The total is built by repeated addItemOutcome
 * calls. needsAccount, transferAccountSummary and transferAccountVariant each read that total.
 */
#include "browser/TransferAccount.h"

#include "interface/AppLanguageManager.h"

#include <QLocale>
#include <QStringList>

void addItemOutcome(TransferOutcome& total, const TransferOutcome& item, const QString& itemName) {
    total.copied += item.copied;
    total.alreadyThere += item.alreadyThere;
    total.verified += item.verified;
    // Once any item reports verification unavailable, the total keeps that flag.
    total.verificationUnavailable = total.verificationUnavailable || item.verificationUnavailable;
    for (NotCopiedItem notCopied : item.notCopied) {
        // A path equal to the item's name is the item itself and stays as it is. Any other path
        // lies inside the item and gets the name prefixed, so "a.jpg" inside "Photos" becomes
        // "Photos/a.jpg".
        if (notCopied.path != itemName) {
            notCopied.path = itemName + QLatin1Char('/') + notCopied.path;
        }
        total.notCopied.append(notCopied);
    }
}

bool needsAccount(const TransferOutcome& outcome) {
    return outcome.alreadyThere > 0 || !outcome.notCopied.isEmpty() || outcome.verified > 0;
}

QString transferAccountSummary(const TransferOutcome& outcome) {
    const QLocale locale(interfaceLocaleIdentifier());
    // The qlonglong cast selects QLocale's integer overload, which groups digits the interface
    // locale's way.
    const auto count = [&locale](qsizetype value) { return locale.toString(qlonglong(value)); };
    // "Copied" always appears, even at zero; each other part appears only when it is nonzero.
    // These are the same tests needsAccount uses.
    QStringList parts{localizedText(QStringLiteral("Скопировано "), QStringLiteral("Copied ")) +
                      count(outcome.copied)};
    if (outcome.alreadyThere > 0) {
        parts.append(localizedText(QStringLiteral("уже были "), QStringLiteral("already there ")) +
                     count(outcome.alreadyThere));
    }
    if (!outcome.notCopied.isEmpty()) {
        parts.append(
            localizedText(QStringLiteral("не скопировано "), QStringLiteral("not copied ")) +
            count(outcome.notCopied.size()));
    }
    if (outcome.verified > 0) {
        parts.append(localizedText(QStringLiteral("проверено "), QStringLiteral("verified ")) +
                     count(outcome.verified));
    }
    return parts.join(QStringLiteral(" · "));
}

QVariantMap transferAccountVariant(const TransferOutcome& outcome) {
    QStringList notCopied;
    for (const NotCopiedItem& item : outcome.notCopied) {
        // Each refused item becomes one line through notCopiedDescription, in outcome order.
        notCopied.append(notCopiedDescription(item));
    }
    return {{QStringLiteral("summary"), transferAccountSummary(outcome)},
            {QStringLiteral("notCopied"), notCopied}};
}
