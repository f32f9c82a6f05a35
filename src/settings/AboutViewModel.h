// What the about and licence sheets show: the application's version, the bundled adb's
// manifest and licence notice, read once when the sheet is created, and the web site.
#pragma once

#include "platform/ADBDistributionInfo.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AboutViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The bundle whose adb the sheets describe; the running application's when empty.
    Q_PROPERTY(QString bundlePath READ bundlePath WRITE setBundlePath NOTIFY contentChanged)
    Q_PROPERTY(QString version READ version NOTIFY contentChanged)
    Q_PROPERTY(bool hasDistribution READ hasDistribution NOTIFY contentChanged)
    // "ADB 34.0.5", or "Android Debug Bridge (ADB)" without a manifest.
    Q_PROPERTY(QString adbLabel READ adbLabel NOTIFY contentChanged)
    // { russian, english }: "Version 1.0.41 (34.0.5-debian) • Apache 2.0" or "Bundled component".
    Q_PROPERTY(QVariantMap licenseSubtitle READ licenseSubtitle NOTIFY contentChanged)
    // Empty without a manifest or without an address in it.
    Q_PROPERTY(QUrl sourceURL READ sourceURL NOTIFY contentChanged)
    Q_PROPERTY(bool hasLicenseText READ hasLicenseText NOTIFY contentChanged)
    // The notice in blocks of lines, laid out by the view only while on screen.
    Q_PROPERTY(QStringList licenseTextBlocks READ licenseTextBlocks NOTIFY contentChanged)
    Q_PROPERTY(QString websiteDomain READ websiteDomain CONSTANT)

public:
    explicit AboutViewModel(QObject* parent = nullptr);

    QString bundlePath() const { return bundlePath_; }
    void setBundlePath(const QString& path);

    QString version() const { return version_; }
    bool hasDistribution() const { return distribution_.has_value(); }
    QString adbLabel() const;
    QVariantMap licenseSubtitle() const;
    QUrl sourceURL() const;
    bool hasLicenseText() const { return !licenseTextBlocks_.isEmpty(); }
    QStringList licenseTextBlocks() const { return licenseTextBlocks_; }
    QString websiteDomain() const;

    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void checkForUpdates();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void contentChanged();

private:
    void load();

    QString bundlePath_;
    bool isComplete_ = false;
    QString version_;
    std::optional<ADBDistributionInfo> distribution_;
    QStringList licenseTextBlocks_;
};
