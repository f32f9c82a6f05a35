// Anonymous usage statistics: a few events a run, sent over HTTPS only after the user has
// agreed, fire-and-forget — nothing waits for an answer, retries or queues.
#pragma once

#include "platform/EphemeralNetworkAccess.h"
#include "statistics/AnalyticsConsent.h"
#include "statistics/UsageStatistics.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// Lives on the main thread. QML sees `consent` as its raw value text.
class AppAnalytics : public QObject, public UsageStatistics {
    Q_OBJECT
    Q_PROPERTY(QString consent READ consentRawValue WRITE setConsentRawValue NOTIFY consentChanged)

public:
    using WallClock = std::function<QDateTime()>;
    using PreferredLanguages = std::function<QStringList()>;

    // Starts over the standard preferences store: forgets the retired install identifier,
    // records the install date the first time, and reads the stored consent.
    explicit AppAnalytics(WallClock clock = &QDateTime::currentDateTime,
                          PreferredLanguages preferredLanguages = &systemPreferredLanguages,
                          QObject* parent = nullptr);

    // The process-wide instance, created on first use and owned by the application object.
    static AppAnalytics& shared();

    AnalyticsConsent consent() const { return consent_; }
    // A change is stored at once; a change to `granted` counts this run as a launch.
    void setConsent(AnalyticsConsent consent);

    QString consentRawValue() const;
    // An unknown raw value is ignored.
    void setConsentRawValue(const QString& rawValue);

    // Sends the event when consent is granted; otherwise has no effect at all.
    void track(const AnalyticsEvent& event) override;

    // Whether the consent question should be shown: the user has not answered yet and the
    // connection screen is on display.
    Q_INVOKABLE bool isConsentPromptDue(bool connectionScreenShown) const;

    // The system's preferred languages as it writes them ("en-US").
    static QStringList systemPreferredLanguages();

signals:
    void consentChanged();

private:
    void sendLaunchSequence();
    // A page view when `name` is absent.
    void send(const std::optional<QString>& name, const AnalyticsData& data);

    WallClock clock_;
    PreferredLanguages preferredLanguages_;
    EphemeralNetworkAccess network_;
    AnalyticsConsent consent_;
};
