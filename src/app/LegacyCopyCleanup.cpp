/*
 * Looks in the candidate folders for a leftover bundle of this application under its earlier name,
 * asks once per account whether to remove it, and moves it to the Trash on a worker thread.
 * findLegacyCopy skips the running bundle, even when it is reached through a symbolic link. It
 * accepts a candidate only when the bundle's Info.plist carries this application's bundle
 * identifier. offerLegacyCleanup records in the preferences that it asked before it asks, then
 * logs whether the copy was kept, trashed, or failed to move. A failure is logged as a diagnosable
 * error whose category names the kind of trash failure.
 */
#include "app/LegacyCopyCleanup.h"

#include "async/OffMainThread.h"
#include "diagnostics/DiagnosableError.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "platform/Preferences.h"
#include "platform/PropertyList.h"
#include "platform/StandardDirectories.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <exception>

namespace {
// Once this key is true, offerLegacyCleanup returns at once on every later launch.
const QString promptedKey = QStringLiteral("legacyAppCleanupPrompted");

// Carries the trash failure into the diagnostic log; it is only built to be wrapped in an
// exception_ptr.
class LegacyCopyTrashError : public std::exception, public DiagnosableError {
public:
    explicit LegacyCopyTrashError(TrashFailure failure) : failure_(failure) {}

    const char* what() const noexcept override { return "LegacyCopyTrashError"; }
    QString description() const override {
        return localizedText(QStringLiteral("Не удалось переместить старую копию в Корзину."),
                             QStringLiteral("The old copy could not be moved to the Trash."));
    }
    // Gives each TrashFailure a fixed category text; "unknown" covers a value outside the enum.
    QString diagnosticCategory() const override {
        switch (failure_) {
        case TrashFailure::permissionDenied:
            return QStringLiteral("permission_denied");
        case TrashFailure::trashUnavailable:
            return QStringLiteral("trash_unavailable");
        case TrashFailure::moveRefused:
            return QStringLiteral("trash_move_refused");
        }
        return QStringLiteral("unknown");
    }

private:
    TrashFailure failure_;
};

// Makes the path absolute and removes "." and ".." parts and doubled separators without resolving
// links, so "/opt/./a/../b" becomes "/opt/b".
QString standardized(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The same item, also when one of the paths reaches it through a symbolic link: trashing
// the running application would be far worse than keeping an old copy.
bool isSameItem(const QString& a, const QString& b) {
    if (standardized(a) == standardized(b)) {
        return true;
    }
    // canonicalFilePath is empty for a path that does not exist, so two missing paths are never
    // taken as the same item.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// The copy is recognized by its bundle identifier, not by its name, so an unrelated application
// that happens to carry the old name is left alone.
bool isBundleOfThisApplication(const QString& path) {
    const QVariantMap info =
        readPropertyListDictionary(QDir(path).filePath(QStringLiteral("Contents/Info.plist")));
    return info.value(QStringLiteral("CFBundleIdentifier")).toString() ==
           QString::fromLatin1(bundleIdentifier);
}
} // namespace

BilingualText legacyCleanupMessage() {
    return {QStringLiteral("Удалить старую копию Pavrel?"),
            QStringLiteral("Remove the old copy of Pavrel?")};
}

BilingualText legacyCleanupInformativeText(const QString& folder) {
    return {QStringLiteral("Приложение теперь называется Pavrel, а в папке «") + folder +
                QStringLiteral("» осталась прежняя версия «Pavrel Daz Ovazada». Настройки и "
                               "избранное сохранятся."),
            QStringLiteral("The app is now called Pavrel, and the previous version, “Pavrel Daz "
                           "Ovazada”, is still in “") +
                folder + QStringLiteral("”. Your settings and favorites are kept.")};
}

QStringList legacyCopyCandidateFolders() {
#ifdef Q_OS_MACOS
    // The user's Applications folder, then the machine's.
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
#else
    // Outside macOS the list is fixed: ~/Applications first, then /opt.
    return {QDir::home().filePath(QStringLiteral("Applications")), QStringLiteral("/opt")};
#endif
}

std::optional<QString> findLegacyCopy(const QString& runningBundlePath,
                                      const QStringList& folders) {
    for (const QString& folder : folders) {
        const QString candidate =
            standardized(QDir(folder).filePath(QString::fromUtf8(legacyBundleName)));
        // Skips the running bundle, so an application that still runs under the old name never
        // offers to trash itself.
        if (isSameItem(candidate, runningBundlePath)) {
            continue;
        }
        // The first match wins: with old copies in both folders, the one in the user's folder is
        // returned.
        if (isBundleOfThisApplication(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

Task<void> offerLegacyCleanup(LegacyCleanupQuestion& question, QString runningBundlePath,
                              QStringList folders) {
    // Checking the preference first means no folder is searched once the question has been asked
    // on this account.
    if (Preferences::standard().boolean(promptedKey).value_or(false)) {
        co_return;
    }
    const std::optional<QString> oldCopy = findLegacyCopy(runningBundlePath, folders);
    if (!oldCopy) {
        co_return;
    }
    // Set before asking, so that quitting during the question does not bring it back.
    Preferences::standard().setBoolean(promptedKey, true);
    const LegacyCleanupChoice choice = co_await question.askToRemoveLegacyCopy(*oldCopy);
    if (choice == LegacyCleanupChoice::keep) {
        DiagnosticLogger::shared().log(DiagnosticEvent::legacyAppKept);
        co_return;
    }
    // The lambda captures its own copy of the path for the worker thread.
    const QString path = *oldCopy;
    OffMainThread<std::optional<TrashFailure>> moveToTrash(
        [path] { return moveItemToTrash(path); });
    const std::optional<TrashFailure> failure = co_await moveToTrash;
    // An empty result means the move succeeded.
    if (!failure) {
        DiagnosticLogger::shared().log(DiagnosticEvent::legacyAppTrashed);
    } else {
        DiagnosticLogger::shared().logError(
            DiagnosticEvent::legacyAppTrashFailed, QStringLiteral("legacy_app_cleanup"),
            std::make_exception_ptr(LegacyCopyTrashError(*failure)));
    }
}
