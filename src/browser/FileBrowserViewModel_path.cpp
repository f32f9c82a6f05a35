// Going to a folder typed into the path bar: resolved inside shared storage, checked on the
// phone, and opened only when it is a folder there.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "browser/BrowserPaths.h"
#include "device/model/DevicePath.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"

#include <algorithm>

// `sharedStoragePath` resolves the typed text against `currentPath_`. A nullopt result means the
// text points outside shared storage, so it is rejected at once without asking the phone.
// `pathProblem_` is cleared first, so the rejection replaces any earlier state.
void FileBrowserViewModel::goToPath(const QString& typed) {
    const std::optional<QString> path = sharedStoragePath(typed, currentPath_);
    if (!path) {
        pathProblem_.reset();
        rejectPath({PathEntryProblem::Reason::outsideSharedStorage, {}, {}});
        return;
    }
    // Without a device nothing is checked, and `pathProblem_` keeps whatever it held before.
    if (!device_) {
        return;
    }
    // `pathProblem_` holds the check task until the task settles it, through `rejectPath` or
    // through `finish(std::nullopt)` once the folder opens.
    pathProblem_.load(checkTypedPath(*path, *device_));
}

void FileBrowserViewModel::cancelPathEntry() {
    pathProblem_.reset();
}

// QML gets the problem's description, or a null QVariant when there is no problem, so no error
// shows.
QVariant FileBrowserViewModel::pathEntryErrorValue() const {
    const std::optional<PathEntryProblem>& problem = pathProblem_.value();
    return problem ? QVariant(problem->description()) : QVariant();
}

void FileBrowserViewModel::rejectPath(PathEntryProblem problem) {
    DiagnosticLogger::shared().log(DiagnosticEvent::browserPathEntered,
                                   {{QStringLiteral("outcome"), problem.outcomeName()}});
    pathProblem_.finish(std::move(problem));
}

// `reason` stays empty only when the path is a folder on the phone, and that empty reason leads to
// opening it. `self` is re-tested after the awaits because the view model may be gone by then.
Task<void> FileBrowserViewModel::checkTypedPath(QString path, AndroidDevice device) {
    Self self(this);
    using Reason = PathEntryProblem::Reason;
    std::optional<Reason> reason;
    try {
        if (!co_await services_.repository.directoryExists(path, device)) {
            reason = Reason::missing;
            // Only a missing folder's parent is listed, to tell a file from nothing at all.
            const QString parent = deletingLastPathComponent(path);
            // Each co_await stands alone: GCC 12 miscompiles one inside `&&`.
            bool parentExists = false;
            // `internalStoragePath` has no parent worth listing, so a missing root is always
            // reported as missing.
            if (path != internalStoragePath) {
                parentExists = co_await services_.repository.directoryExists(parent, device);
            }
            if (parentExists) {
                const QList<DeviceFile> siblings =
                    co_await services_.repository.listFiles(parent, device);
                const QString name = lastPathComponent(path);
                // For example, if `.../Download/notes.txt` is not a folder and listing `Download`
                // shows an entry named `notes.txt`, the reason becomes notAFolder; otherwise it
                // stays missing.
                if (std::any_of(siblings.begin(), siblings.end(),
                                [&](const DeviceFile& entry) { return entry.name == name; })) {
                    reason = Reason::notAFolder;
                }
            }
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A cancellation, or a view model that no longer exists, ends silently. Any other error is
        // reported as failed, carrying the path and the exception.
        if (self && !isCancellation(failure)) {
            rejectPath({Reason::failed, path, failure});
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    if (reason) {
        rejectPath({*reason, path, {}});
        co_return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::browserPathEntered,
                                   {{QStringLiteral("outcome"), QStringLiteral("opened")}});
    // The problem is cleared before opening, so the path bar shows no stale error once
    // `pathEntryOpened` fires.
    pathProblem_.finish(std::nullopt);
    openLocation(path);
    emit pathEntryOpened();
}
