// The one-time question whether to send anonymous statistics: due while the user has not
// answered and the connection screen is on display; the answer goes to the statistics object,
// which stores it.
#pragma once

#include "interface/AppLanguageManager.h"

#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppAnalytics;

class StatisticsConsentPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connectionScreenShown READ connectionScreenShown WRITE setConnectionScreenShown
                   NOTIFY isDueChanged)
    Q_PROPERTY(bool isDue READ isDue NOTIFY isDueChanged)

public:
    // Over the application's statistics object.
    explicit StatisticsConsentPrompt(QObject* parent = nullptr);
    explicit StatisticsConsentPrompt(AppAnalytics& analytics, QObject* parent = nullptr);

    bool connectionScreenShown() const { return connectionScreenShown_; }
    void setConnectionScreenShown(bool shown);
    bool isDue() const;

    // "Allow": statistics are sent from now on, this launch included.
    Q_INVOKABLE void allow();
    // "Don’t Send".
    Q_INVOKABLE void decline();
    // Opens the privacy page in the interface language; the question stays unanswered.
    Q_INVOKABLE void openPrivacyPolicy();

    // The product web site's /en/privacy.html or /ru/privacy.html.
    static QUrl privacyPolicyURL(AppLanguage language);

signals:
    void isDueChanged();

private:
    AppAnalytics& analytics_;
    bool connectionScreenShown_ = false;
};
