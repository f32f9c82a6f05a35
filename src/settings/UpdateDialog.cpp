/*
 * Builds the three kinds of update dialog and maps each kind to its title and message. Both are
 * given in Russian and English for the view to choose from.
 */
#include "settings/UpdateDialog.h"

#include "settings/ProductWebsite.h"

UpdateDialogKind UpdateDialogKind::available(const QString& latest,
                                             const std::optional<QString>& date,
                                             const QString& current) {
    // Fields follow the struct's order: kind, latest, date, current.
    return {Case::available, latest, date, current};
}

UpdateDialogKind UpdateDialogKind::upToDate(const QString& current) {
    return {Case::upToDate, {}, std::nullopt, current};
}

UpdateDialogKind UpdateDialogKind::failed() {
    // A failed kind carries no versions, so every failed kind compares equal under the defaulted
    // ==.
    return {Case::failed, {}, std::nullopt, {}};
}

BilingualText updateDialogTitle(const UpdateDialogKind& kind) {
    switch (kind.kind) {
    case UpdateDialogKind::Case::available:
        return {QStringLiteral("Доступна новая версия"),
                QStringLiteral("A new version is available")};
    case UpdateDialogKind::Case::upToDate:
        return {QStringLiteral("У вас последняя версия"), QStringLiteral("You’re up to date")};
    case UpdateDialogKind::Case::failed:
        // The failure title sits after the switch, so it also covers any value outside the three
        // cases.
        break;
    }
    return {QStringLiteral("Не удалось проверить обновления"),
            QStringLiteral("Couldn’t check for updates")};
}

BilingualText updateDialogMessage(const UpdateDialogKind& kind) {
    switch (kind.kind) {
    case UpdateDialogKind::Case::available: {
        // The domain is read at call time, so an address set through the environment is the one
        // named in the message.
        const QString domain = productWebsiteDomain();
        return {QStringLiteral("Скачайте новую версию на сайте ") + domain +
                    QStringLiteral(" и замените ею установленную."),
                QStringLiteral("Download the new version from ") + domain +
                    QStringLiteral(" and replace the installed one.")};
    }
    case UpdateDialogKind::Case::upToDate:
        // Uses the running version held in the kind: a current of "1.43" gives "… 1.43 is the
        // latest version."
        return {QStringLiteral("Pavrel ") + kind.current + QStringLiteral(" — самая новая версия."),
                QStringLiteral("Pavrel ") + kind.current +
                    QStringLiteral(" is the latest version.")};
    case UpdateDialogKind::Case::failed:
        break;
    }
    return {QStringLiteral("Проверьте подключение к интернету и попробуйте ещё раз."),
            QStringLiteral("Check your internet connection and try again.")};
}
