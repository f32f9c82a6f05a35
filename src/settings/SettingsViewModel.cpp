/*
 * Backs the settings sheet by forwarding each property to the shared object that owns it and
 * re-emitting that object's change signals as its own. Reads and writes go straight to those
 * objects, and language and theme changes are also reported to analytics. Cache work, update
 * checks and the diagnostic export run as spawned tasks. The export flag and its last outcome are
 * the only state kept here.
 */
#include "settings/SettingsViewModel.h"

#include "async/Spawn.h"
#include "diagnostics/DiagnosticExport.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "platform/AppVersion.h"
#include "platform/Formatting.h"
#include "settings/CopyVerificationSetting.h"
#include "settings/DiagnosticExportPanel.h"
#include "settings/ProductWebsite.h"
#include "settings/UpdateChecker.h"
#include "settings/UpdateDialogModel.h"
#include "statistics/AppAnalytics.h"

#include <QDateTime>

#include <array>

namespace {
// In the picker's order.
constexpr std::array cacheLimits{ThumbnailCacheLimit::small, ThumbnailCacheLimit::medium,
                                 ThumbnailCacheLimit::large, ThumbnailCacheLimit::extraLarge};
} // namespace

// Every collaborator is an application-wide instance held by reference. Only the export panel is
// created here, as a child of this object, so Qt destroys it along with the view model.
SettingsViewModel::SettingsViewModel(QObject* parent)
    : QObject(parent), languages_(AppLanguageManager::shared()), themes_(AppThemeManager::shared()),
      thumbnailSettings_(ThumbnailSettingsManager::shared()),
      thumbnailCache_(ThumbnailCache::shared()),
      copyVerification_(CopyVerificationSetting::shared()), analytics_(AppAnalytics::shared()),
      updates_(applicationUpdateChecker()), exportPanel_(new DiagnosticExportPanel(this)) {
    // Each forwarded signal tells QML to read the matching property again from its owner.
    connect(&languages_, &AppLanguageManager::currentChanged, this,
            &SettingsViewModel::languageChanged);
    // The message text depends on the interface language, so it is announced again on a language
    // change, but only while there is an outcome to show.
    connect(&languages_, &AppLanguageManager::currentChanged, this, [this] {
        if (exportOutcome_) {
            emit diagnosticMessageChanged();
        }
    });
    connect(&themes_, &AppThemeManager::currentChanged, this, &SettingsViewModel::themeChanged);
    connect(&thumbnailSettings_, &ThumbnailSettingsManager::isEnabledChanged, this,
            &SettingsViewModel::thumbnailsEnabledChanged);
    connect(&thumbnailSettings_, &ThumbnailSettingsManager::cacheLimitChanged, this,
            &SettingsViewModel::cacheLimitChanged);
    connect(&thumbnailCache_, &ThumbnailCache::diskUsageBytesChanged, this,
            &SettingsViewModel::diskUsageChanged);
    connect(&copyVerification_, &CopyVerificationSetting::isEnabledChanged, this,
            &SettingsViewModel::verifiesCopiesChanged);
    connect(&copyVerification_, &CopyVerificationSetting::isUnavailableOnPhoneChanged, this,
            &SettingsViewModel::verificationUnavailableChanged);
    connect(&analytics_, &AppAnalytics::consentChanged, this,
            &SettingsViewModel::statisticsEnabledChanged);
    connect(&updates_, &UpdateChecker::isCheckingChanged, this,
            &SettingsViewModel::checkingChanged);
}

QString SettingsViewModel::language() const {
    return languages_.currentRawValue();
}

// A raw value that names no language is dropped, with no change and no analytics event.
void SettingsViewModel::setLanguage(const QString& rawValue) {
    const std::optional<AppLanguage> language = appLanguageFromRawValue(rawValue);
    if (!language) {
        return;
    }
    languages_.setCurrent(*language);
    analytics_.track(AnalyticsEvent::settingChanged(QStringLiteral("language"), rawValue));
}

QString SettingsViewModel::theme() const {
    return themes_.currentRawValue();
}

void SettingsViewModel::setTheme(const QString& rawValue) {
    const std::optional<AppTheme> theme = appThemeFromRawValue(rawValue);
    if (!theme) {
        return;
    }
    themes_.setCurrent(*theme);
    analytics_.track(AnalyticsEvent::settingChanged(QStringLiteral("theme"), rawValue));
}

bool SettingsViewModel::thumbnailsEnabled() const {
    return thumbnailSettings_.isEnabled();
}

void SettingsViewModel::setThumbnailsEnabled(bool enabled) {
    thumbnailSettings_.setEnabled(enabled);
}

// A stored limit that is missing from cacheLimits shows as the first entry, index 0.
int SettingsViewModel::cacheLimitIndex() const {
    const auto found =
        std::find(cacheLimits.begin(), cacheLimits.end(), thumbnailSettings_.cacheLimit());
    return found == cacheLimits.end() ? 0 : int(found - cacheLimits.begin());
}

void SettingsViewModel::setCacheLimitIndex(int index) {
    // Indexes outside 0 to 3, such as -1, change nothing.
    if (index < 0 || index >= int(cacheLimits.size())) {
        return;
    }
    const ThumbnailCacheLimit limit = cacheLimits[std::size_t(index)];
    thumbnailSettings_.setCacheLimit(limit);
    // The cache trims itself to the new limit at once and publishes its new usage.
    spawn(thumbnailCache_.enforceLimit(byteLimit(limit)));
}

// There is one label per entry of cacheLimits, at the same position, because the picker's index
// goes straight to setCacheLimitIndex.
QStringList SettingsViewModel::cacheLimitLabels() const {
    return {QStringLiteral("256 MB"), QStringLiteral("512 MB"), QStringLiteral("1 GB"),
            QStringLiteral("2 GB")};
}

QString SettingsViewModel::diskUsage() const {
    return formatByteCount(thumbnailCache_.diskUsageBytes());
}

bool SettingsViewModel::verificationUnavailable() const {
    return copyVerification_.isUnavailableOnPhone();
}

bool SettingsViewModel::verifiesCopies() const {
    return copyVerification_.isEnabled();
}

void SettingsViewModel::setVerifiesCopies(bool verifies) {
    copyVerification_.setEnabled(verifies);
}

bool SettingsViewModel::statisticsEnabled() const {
    return analytics_.consent() == AnalyticsConsent::granted;
}

void SettingsViewModel::setStatisticsEnabled(bool enabled) {
    analytics_.setConsent(enabled ? AnalyticsConsent::granted : AnalyticsConsent::denied);
}

QString SettingsViewModel::installedVersion() const {
    return displayVersion();
}

QString SettingsViewModel::websiteDomain() const {
    return productWebsiteDomain();
}

bool SettingsViewModel::isCheckingForUpdates() const {
    return updates_.isChecking();
}

// Returns before the cache is cleared, because the spawned task runs on its own.
void SettingsViewModel::clearCache() {
    spawn(thumbnailCache_.clear());
}

void SettingsViewModel::refreshDiskUsage() {
    spawn(thumbnailCache_.refreshDiskUsage());
}

void SettingsViewModel::checkForUpdates() {
    // Passing true makes this a user-asked check, which always ends in a dialog. The call does
    // nothing while a check is already running.
    updates_.startCheck(true);
}

void SettingsViewModel::openWebsite() {
    openProductWebsite();
}

void SettingsViewModel::exportDiagnostics() {
    // The flag is set before the task is spawned, so a second call made while the save panel is
    // open returns here.
    if (isExporting_) {
        return;
    }
    isExporting_ = true;
    emit exportingChanged();
    spawn(runExport());
}

Task<void> SettingsViewModel::runExport() {
    // The sheet may be destroyed while the save panel is open, so each member access after the
    // await is guarded by this pointer.
    const QPointer<SettingsViewModel> self(this);
    // Read before asking where to save: a session that cannot be read is reported at once.
    const std::optional<QByteArray> contents = DiagnosticLogger::shared().readCurrentSession();
    QString destination;
    if (contents) {
        // Any failure of the panel counts as a cancelled choice, so it shows no message.
        try {
            destination = co_await exportPanel_->chooseDestination(
                suggestedExportFileName(QDateTime::currentDateTime()));
        } catch (...) {
            destination.clear();
        }
    }
    if (!self) {
        co_return;
    }
    // The flag drops before saving, and saving runs as a plain call within this same step.
    isExporting_ = false;
    emit exportingChanged();
    // A session that could not be read reports failure without the panel ever being shown.
    if (!contents) {
        setExportOutcome(DiagnosticExportOutcome::failed);
        co_return;
    }
    // A cancelled export has no message and shows nothing.
    if (destination.isEmpty()) {
        co_return;
    }
    const DiagnosticExportOutcome outcome =
        DiagnosticLogger::shared().saveSessionCopy(*contents, destination);
    // Only a saved copy is counted in analytics; other outcomes are only shown.
    if (outcome == DiagnosticExportOutcome::saved) {
        analytics_.track(AnalyticsEvent::diagnosticsExported());
    }
    setExportOutcome(outcome);
}

QString SettingsViewModel::diagnosticMessage() const {
    return exportOutcome_ ? diagnosticExportMessage(*exportOutcome_) : QString();
}

void SettingsViewModel::dismissDiagnosticMessage() {
    setExportOutcome(std::nullopt);
}

// Emitting only on a change means that dismissing an absent message does not notify the sheet.
void SettingsViewModel::setExportOutcome(std::optional<DiagnosticExportOutcome> outcome) {
    if (outcome != exportOutcome_) {
        exportOutcome_ = outcome;
        emit diagnosticMessageChanged();
    }
}
