/*
 * Keeps the user's consent and a few launch records in the standard preferences store. While
 * consent is granted, it posts each tracked event without waiting for its answer. track routes
 * appLaunched to sendLaunchSequence, which sends a page view, a one-time first_launch event and
 * the app_launched activity event; every other event goes straight to send. send builds the sender
 * description afresh for each request, so a language change shows at once. The clock and the
 * language source are passed in, and default to the system clock and locale.
 */
#include "statistics/AppAnalytics.h"

#include "interface/AppLanguageManager.h"
#include "platform/AppVersion.h"
#include "platform/Preferences.h"
#include "statistics/AnalyticsActivity.h"
#include "statistics/AnalyticsRequest.h"

#include <QCoreApplication>
#include <QLocale>
#include <QNetworkReply>
#include <QTimer>

namespace {
const QString consentKey = QStringLiteral("analyticsConsent");
const QString installDateKey = QStringLiteral("analyticsInstallDate");
const QString firstLaunchSentKey = QStringLiteral("analyticsFirstLaunchSent");
const QString lastActiveDayKey = QStringLiteral("analyticsLastActiveDay");
const QString lastActiveMonthKey = QStringLiteral("analyticsLastActiveMonth");
// Written by an earlier release; an identifier of the user, so it must not linger.
const QString retiredInstallIDKey = QStringLiteral("analyticsInstallID");
} // namespace

AppAnalytics::AppAnalytics(WallClock clock, PreferredLanguages preferredLanguages, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), preferredLanguages_(std::move(preferredLanguages)),
      network_(analyticsIdleTimeout) {
    Preferences& defaults = Preferences::standard();
    // Runs on every construction, so the retired identifier is removed even when a later release
    // writes it back.
    defaults.remove(retiredInstallIDKey);
    // Written only when absent, so it keeps the time of the first run.
    if (!defaults.contains(installDateKey)) {
        defaults.setDate(installDateKey, clock_());
    }
    // A missing or unknown stored text means undecided.
    consent_ = analyticsConsentFromRawValue(defaults.text(consentKey).value_or(QString()))
                   .value_or(AnalyticsConsent::undecided);
}

AppAnalytics& AppAnalytics::shared() {
    // Parented to the application so that its network client ends before Qt does.
    static AppAnalytics* instance = new AppAnalytics(
        &QDateTime::currentDateTime, &systemPreferredLanguages, QCoreApplication::instance());
    return *instance;
}

QStringList AppAnalytics::systemPreferredLanguages() {
    return QLocale::system().uiLanguages();
}

void AppAnalytics::setConsent(AnalyticsConsent consent) {
    // Choosing the same answer again writes nothing, emits nothing and sends no second launch.
    if (consent == consent_) {
        return;
    }
    consent_ = consent;
    Preferences::standard().setText(consentKey, analyticsConsentRawValue(consent));
    emit consentChanged();
    if (consent == AnalyticsConsent::granted) {
        // consent_ is already updated above, so track's check passes and this run is counted as a
        // launch at once.
        track(AnalyticsEvent::appLaunched());
    }
}

QString AppAnalytics::consentRawValue() const {
    return analyticsConsentRawValue(consent_);
}

void AppAnalytics::setConsentRawValue(const QString& rawValue) {
    // Unknown text changes nothing and emits no signal.
    if (const auto consent = analyticsConsentFromRawValue(rawValue)) {
        setConsent(*consent);
    }
}

bool AppAnalytics::isConsentPromptDue(bool connectionScreenShown) const {
    return consent_ == AnalyticsConsent::undecided && connectionScreenShown;
}

void AppAnalytics::track(const AnalyticsEvent& event) {
    // Both undecided and denied drop the event.
    if (consent_ != AnalyticsConsent::granted) {
        return;
    }
    if (event.eventCase() == AnalyticsEvent::Case::appLaunched) {
        sendLaunchSequence();
    } else {
        send(event.name(), event.data());
    }
}

void AppAnalytics::sendLaunchSequence() {
    Preferences& defaults = Preferences::standard();
    // The page view goes first and carries no name and no data.
    send(std::nullopt, {});
    // Marked before the request leaves, so a request that fails is not repeated.
    if (!defaults.boolean(firstLaunchSentKey).value_or(false)) {
        defaults.setBoolean(firstLaunchSentKey, true);
        send(QStringLiteral("first_launch"), {});
    }
    const QDateTime now = clock_();
    const AnalyticsActivity activity =
        analyticsActivity(now, defaults.text(lastActiveDayKey), defaults.text(lastActiveMonthKey),
                          defaults.date(installDateKey).value_or(now));
    // Stored only after the comparison, so this launch is measured against the previous one. A
    // second launch on the same day then reports first_today as "false".
    defaults.setText(lastActiveDayKey, activity.day);
    defaults.setText(lastActiveMonthKey, activity.month);
    send(AnalyticsEvent::appLaunched().name(), activity.fields);
}

void AppAnalytics::send(const std::optional<QString>& name, const AnalyticsData& data) {
    // Read on each send, so a change in the system languages applies to the next request.
    const QStringList languages = preferredLanguages_();
    const AnalyticsSender sender{
        displayVersion(),
        operatingSystemVersionText(),
        AppLanguageManager::shared().current() == AppLanguage::english ? QStringLiteral("en")
                                                                       : QStringLiteral("ru"),
        languages.isEmpty() ? QStringLiteral("en") : languages.first(),
    };
    QNetworkReply* reply =
        network_.post(analyticsRequest(statisticsEndpointURL(), sender.appVersion),
                      analyticsRequestBody(name, data, sender));
    // The answer is never read; the reply only has to be released.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // The reply is the timer's context, so the timer is dropped if the reply is deleted first.
    // network_ handles the idle limit, and this caps the whole request.
    QTimer::singleShot(analyticsRequestTimeout, reply, &QNetworkReply::abort);
}
