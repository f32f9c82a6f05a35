// What the update dialog shows and how it was closed, and the interface through which the
// update check asks a view to show it.
#pragma once

#include "async/Task.h"
#include "platform/BilingualText.h"

#include <QString>

#include <optional>

struct UpdateDialogKind {
    enum class Case { available, upToDate, failed };

    static UpdateDialogKind available(const QString& latest, const std::optional<QString>& date,
                                      const QString& current);
    static UpdateDialogKind upToDate(const QString& current);
    static UpdateDialogKind failed();

    Case kind = Case::failed;
    // The newest release's version; `available` only.
    QString latest;
    // The date line, already in the interface language; `available` only, when known.
    std::optional<QString> date;
    // The running application's version; `available` and `upToDate`.
    QString current;

    friend bool operator==(const UpdateDialogKind&, const UpdateDialogKind&) = default;
};

// `primary`: the main button. `dismissed`: the secondary button, Escape, or any other close.
enum class UpdateDialogResult { primary, dismissed };

class UpdateDialogPresenter {
public:
    virtual ~UpdateDialogPresenter() = default;

    // Shows the dialog modally and ends when it closes.
    virtual Task<UpdateDialogResult> showUpdateDialog(const UpdateDialogKind& kind) = 0;
};

// "A new version is available", "You’re up to date", "Couldn’t check for updates".
BilingualText updateDialogTitle(const UpdateDialogKind& kind);
// The message under the title; the `available` one names the product web site's domain.
BilingualText updateDialogMessage(const UpdateDialogKind& kind);
