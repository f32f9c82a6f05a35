/*
 * Runs one update check at a time. check sets the checking flag, runCheck gets the manifest
 * through fetchRelease, and offerRelease compares versions and shows the dialog through the
 * presenter. Failures other than cancellation are logged and, for a user-asked check, shown as the
 * failure dialog. A dismissed version is remembered in preferences.
 */
#include "settings/UpdateChecker.h"

#include "async/CancelledError.h"
#include "async/NetworkReplyWait.h"
#include "async/Spawn.h"
#include "diagnostics/DiagnosticLogger.h"
#include "platform/AppVersion.h"
#include "platform/Preferences.h"
#include "settings/ProductWebsite.h"
#include "settings/UpdateCheckError.h"
#include "settings/VersionComparison.h"

#include <QNetworkReply>
#include <QPointer>

namespace {
// Preference that holds the last release version whose dialog the user closed without the main
// button.
const QString dismissedVersionKey = QStringLiteral("updateDismissedVersion");

// Releases a reply when the fetch ends, unless its manager has already taken it down.
struct ReplyRelease {
    // Held in a QPointer, so a reply its manager has already destroyed reads as null and is not
    // deleted twice.
    QPointer<QNetworkReply> reply;
    ~ReplyRelease() {
        if (reply) {
            reply->deleteLater();
        }
    }
};

// Why a finished reply brought no manifest. Any answer but an HTTP 200 is a bad response;
// a 200 whose body broke off is a network failure.
UpdateCheckError failureOf(const QNetworkReply& reply) {
    // A 404 arrives with an error and status 404, so it counts as a bad response. A reply with no
    // HTTP status, as when the host cannot be found, falls through to a network failure.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply.error() == QNetworkReply::NoError || (status.isValid() && status.toInt() != 200)) {
        return UpdateCheckError(UpdateCheckError::Reason::badServerResponse);
    }
    // The client's idle limit aborts the reply; a cancelled task never gets this far.
    if (reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError) {
        return UpdateCheckError(UpdateCheckError::Reason::timedOut);
    }
    return UpdateCheckError(UpdateCheckError::Reason::network);
}
} // namespace

// An empty VersionSource falls back to the display version, and the network access gets the
// 15-second request timeout.
UpdateChecker::UpdateChecker(UpdateDialogPresenter& dialogs, VersionSource currentVersion,
                             QObject* parent)
    : QObject(parent), dialogs_(dialogs),
      currentVersion_(currentVersion ? std::move(currentVersion)
                                     : VersionSource([] { return displayVersion(); })),
      network_(requestTimeout) {}

UpdateChecker::~UpdateChecker() {
    // A check still running is cancelled; its own guard then skips touching this object.
    if (startedCheck_) {
        startedCheck_->cancel();
    }
}

void UpdateChecker::startCheck(bool userInitiated) {
    if (isChecking_) {
        return;
    }
    startedCheck_ = std::make_unique<TaskHandle<void>>(spawn(check(userInitiated)));
}

void UpdateChecker::setChecking(bool checking) {
    if (isChecking_ != checking) {
        isChecking_ = checking;
        emit isCheckingChanged();
    }
}

Task<void> UpdateChecker::check(bool userInitiated) {
    if (isChecking_) {
        co_return;
    }
    setChecking(true);
    const QPointer<UpdateChecker> self(this);
    // Any exception, a cancellation included, is held until the flag is cleared, so isChecking
    // never stays true after a failed check.
    std::exception_ptr interruption;
    try {
        co_await runCheck(userInitiated);
    } catch (...) {
        interruption = std::current_exception();
    }
    if (self) {
        setChecking(false);
    }
    if (interruption) {
        std::rethrow_exception(interruption);
    }
}

Task<void> UpdateChecker::runCheck(bool userInitiated) {
    // The version is read before the fetch, so the comparison and the dialog both use the version
    // from the start of the check.
    const QString current = currentVersion_();
    std::optional<Release> release;
    std::exception_ptr failure;
    try {
        release = co_await fetchRelease();
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        DiagnosticLogger::shared().logError(DiagnosticEvent::updateCheckFailed,
                                            QStringLiteral("update_check"), failure);
        if (userInitiated) {
            co_await dialogs_.showUpdateDialog(UpdateDialogKind::failed());
        }
        co_return;
    }
    co_await offerRelease(*release, current, userInitiated);
}

Task<Release> UpdateChecker::fetchRelease() {
    QNetworkRequest request(releaseManifestURL());
    // Always going to the network keeps a cached manifest from hiding a newer release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Holding the reply in ReplyRelease schedules its deletion on every exit, including the throws
    // below.
    const ReplyRelease release{network_.get(request)};
    co_await waitForReply(*release.reply);
    const QNetworkReply& reply = *release.reply;
    if (reply.error() != QNetworkReply::NoError ||
        reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
        throw failureOf(reply);
    }
    std::optional<Release> decoded = decodeRelease(release.reply->readAll());
    if (!decoded) {
        throw UpdateCheckError(UpdateCheckError::Reason::undecodableManifest);
    }
    co_return std::move(*decoded);
}

Task<void> UpdateChecker::offerRelease(const Release& release, const QString& current,
                                       bool userInitiated) {
    // Only a result of 1 counts as newer. Equal versions and an older manifest both take the
    // up-to-date path.
    const bool newer = compareVersions(release.version, current) == 1;
    DiagnosticLogger::shared().log(
        DiagnosticEvent::updateChecked,
        {{QStringLiteral("current"), current},
         {QStringLiteral("latest"), release.version},
         {QStringLiteral("newer"), newer ? QStringLiteral("true") : QStringLiteral("false")}});
    if (!newer) {
        if (userInitiated) {
            co_await dialogs_.showUpdateDialog(UpdateDialogKind::upToDate(current));
        }
        co_return;
    }
    // Only automatic checks skip a dismissed version; a user-asked check offers it again.
    if (!userInitiated && Preferences::standard().text(dismissedVersionKey) == release.version) {
        co_return;
    }
    const UpdateDialogKind kind =
        UpdateDialogKind::available(release.version, releaseDateLine(release.date), current);
    const UpdateDialogResult result = co_await dialogs_.showUpdateDialog(kind);
    // Any close other than the main button, Escape included, records the version, so automatic
    // checks stop offering it until the manifest names another one.
    if (result == UpdateDialogResult::dismissed) {
        Preferences::standard().setText(dismissedVersionKey, release.version);
    } else {
        openProductWebsite();
    }
}
