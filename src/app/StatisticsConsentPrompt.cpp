/*
 * Exposes to QML whether the consent question is due, as judged by the analytics object from
 * whether the connection screen is visible, and hands the two answers to that object. One
 * isDueChanged signal serves both properties. It is raised on a visibility change or on the
 * analytics object's consentChanged.
 */
#include "app/StatisticsConsentPrompt.h"

#include "settings/ProductWebsite.h"
#include "statistics/AppAnalytics.h"

#include <QDesktopServices>

StatisticsConsentPrompt::StatisticsConsentPrompt(QObject* parent)
    : StatisticsConsentPrompt(AppAnalytics::shared(), parent) {}

StatisticsConsentPrompt::StatisticsConsentPrompt(AppAnalytics& analytics, QObject* parent)
    : QObject(parent), analytics_(analytics) {
    connect(&analytics_, &AppAnalytics::consentChanged, this,
            &StatisticsConsentPrompt::isDueChanged);
}

void StatisticsConsentPrompt::setConnectionScreenShown(bool shown) {
    // An unchanged value emits nothing, so repeated writes from QML do not re-evaluate bindings.
    if (shown == connectionScreenShown_) {
        return;
    }
    connectionScreenShown_ = shown;
    emit isDueChanged();
}

bool StatisticsConsentPrompt::isDue() const {
    return analytics_.isConsentPromptDue(connectionScreenShown_);
}

void StatisticsConsentPrompt::allow() {
    analytics_.setConsent(AnalyticsConsent::granted);
}

void StatisticsConsentPrompt::decline() {
    analytics_.setConsent(AnalyticsConsent::denied);
}

void StatisticsConsentPrompt::openPrivacyPolicy() {
    QDesktopServices::openUrl(privacyPolicyURL(AppLanguageManager::shared().current()));
}

// resolved() with a relative name replaces the last path segment, so the base needs its trailing
// slash: .../en/ gives .../en/privacy.html.
QUrl StatisticsConsentPrompt::privacyPolicyURL(AppLanguage language) {
    // The home page in that language ends with its language folder.
    return productWebsiteHomePage(language).resolved(QUrl(QStringLiteral("privacy.html")));
}
