// What the settings sheet shows and changes. Every control writes straight into the shared
// object that owns its preference; the sheet itself keeps only its last export message.
#pragma once

#include "async/Task.h"
#include "diagnostics/DiagnosticExport.h"
#include "media/cache/ThumbnailCacheLimit.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppAnalytics;
class AppLanguageManager;
class AppThemeManager;
class CopyVerificationSetting;
class DiagnosticExportPanel;
class ThumbnailCache;
class ThumbnailSettingsManager;
class UpdateChecker;

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Raw values: "russian"/"english", "system"/"light"/"dark".
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(bool thumbnailsEnabled READ thumbnailsEnabled WRITE setThumbnailsEnabled NOTIFY
                   thumbnailsEnabledChanged)
    // The position of the limit among cacheLimitLabels.
    Q_PROPERTY(
        int cacheLimitIndex READ cacheLimitIndex WRITE setCacheLimitIndex NOTIFY cacheLimitChanged)
    Q_PROPERTY(QStringList cacheLimitLabels READ cacheLimitLabels CONSTANT)
    // The cache's disk usage in the system's file-size style.
    Q_PROPERTY(QString diskUsage READ diskUsage NOTIFY diskUsageChanged)
    Q_PROPERTY(bool verifiesCopies READ verifiesCopies WRITE setVerifiesCopies NOTIFY
                   verifiesCopiesChanged)
    Q_PROPERTY(bool verificationUnavailable READ verificationUnavailable NOTIFY
                   verificationUnavailableChanged)
    Q_PROPERTY(bool statisticsEnabled READ statisticsEnabled WRITE setStatisticsEnabled NOTIFY
                   statisticsEnabledChanged)
    Q_PROPERTY(QString installedVersion READ installedVersion CONSTANT)
    Q_PROPERTY(QString websiteDomain READ websiteDomain CONSTANT)
    Q_PROPERTY(bool isCheckingForUpdates READ isCheckingForUpdates NOTIFY checkingChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY exportingChanged)
    // The result of the last export in the interface language now; empty while there is
    // none to show.
    Q_PROPERTY(QString diagnosticMessage READ diagnosticMessage NOTIFY diagnosticMessageChanged)

public:
    // Over the application's shared objects, as the sheet uses them.
    explicit SettingsViewModel(QObject* parent = nullptr);

    QString language() const;
    void setLanguage(const QString& rawValue);
    QString theme() const;
    void setTheme(const QString& rawValue);
    bool thumbnailsEnabled() const;
    void setThumbnailsEnabled(bool enabled);
    int cacheLimitIndex() const;
    void setCacheLimitIndex(int index);
    QStringList cacheLimitLabels() const;
    QString diskUsage() const;
    bool verifiesCopies() const;
    bool verificationUnavailable() const;
    void setVerifiesCopies(bool verifies);
    bool statisticsEnabled() const;
    void setStatisticsEnabled(bool enabled);
    QString installedVersion() const;
    QString websiteDomain() const;
    bool isCheckingForUpdates() const;
    bool isExporting() const { return isExporting_; }
    QString diagnosticMessage() const;

    Q_INVOKABLE void clearCache();
    // Measures the cache again, so that an opened sheet shows its usage now.
    Q_INVOKABLE void refreshDiskUsage();
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openWebsite();
    // Asks where to save the current session's log and saves it there; the outcome becomes
    // the diagnostic message. Does nothing while an export is under way.
    Q_INVOKABLE void exportDiagnostics();
    Q_INVOKABLE void dismissDiagnosticMessage();

signals:
    void languageChanged();
    void themeChanged();
    void thumbnailsEnabledChanged();
    void cacheLimitChanged();
    void diskUsageChanged();
    void verifiesCopiesChanged();
    void verificationUnavailableChanged();
    void statisticsEnabledChanged();
    void checkingChanged();
    void exportingChanged();
    void diagnosticMessageChanged();

private:
    Task<void> runExport();
    void setExportOutcome(std::optional<DiagnosticExportOutcome> outcome);

    AppLanguageManager& languages_;
    AppThemeManager& themes_;
    ThumbnailSettingsManager& thumbnailSettings_;
    ThumbnailCache& thumbnailCache_;
    CopyVerificationSetting& copyVerification_;
    AppAnalytics& analytics_;
    UpdateChecker& updates_;
    DiagnosticExportPanel* exportPanel_;
    bool isExporting_ = false;
    // Kept as the outcome, so that its message follows a change of language.
    std::optional<DiagnosticExportOutcome> exportOutcome_;
};
