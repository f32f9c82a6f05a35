/*
 * Supplies the about and licence sheets through AppBundle: the version, the adb manifest, the
 * licence notice split into blocks, and links to the web site and the update check. QML sets
 * bundlePath before componentComplete, and load runs only from then on, each load emitting
 * contentChanged once.
 */
#include "settings/AboutViewModel.h"

#include "platform/AppVersion.h"
#include "settings/LicenseText.h"
#include "settings/ProductWebsite.h"
#include "settings/UpdateChecker.h"
#include "settings/UpdateDialogModel.h"

#include <QDesktopServices>

AboutViewModel::AboutViewModel(QObject* parent)
    : QObject(parent), bundlePath_(AppBundle::main().path()) {}

void AboutViewModel::setBundlePath(const QString& path) {
    // An empty path falls back to the running application's bundle, so clearing the property gives
    // back the default.
    const QString bundlePath = path.isEmpty() ? AppBundle::main().path() : path;
    if (bundlePath == bundlePath_) {
        return;
    }
    bundlePath_ = bundlePath;
    // Before componentComplete the path is only stored, so a path set in QML does not load twice.
    if (isComplete_) {
        load();
    }
}

void AboutViewModel::componentComplete() {
    isComplete_ = true;
    load();
}

void AboutViewModel::load() {
    const AppBundle bundle(bundlePath_);
    version_ = displayVersion(bundle);
    distribution_ = loadADBDistributionInfo(bundle);
    const std::optional<QString> text = readLicenseText(bundle);
    // A missing or empty notice gives no blocks, and hasLicenseText is then false.
    licenseTextBlocks_ = text && !text->isEmpty() ? ::licenseTextBlocks(*text) : QStringList();
    emit contentChanged();
}

QString AboutViewModel::adbLabel() const {
    return distribution_ ? QStringLiteral("ADB ") + distribution_->version
                         : QStringLiteral("Android Debug Bridge (ADB)");
}

QVariantMap AboutViewModel::licenseSubtitle() const {
    if (!distribution_) {
        // Both languages are returned so that the view can choose between them.
        return {{QStringLiteral("russian"), QStringLiteral("Встроенный компонент")},
                {QStringLiteral("english"), QStringLiteral("Bundled component")}};
    }
    const QString details = QStringLiteral(" %1 (%2) • Apache 2.0")
                                .arg(distribution_->version, distribution_->revision);
    return {{QStringLiteral("russian"), QStringLiteral("Версия") + details},
            {QStringLiteral("english"), QStringLiteral("Version") + details}};
}

QUrl AboutViewModel::sourceURL() const {
    return distribution_ ? distribution_->sourceURL : QUrl();
}

QString AboutViewModel::websiteDomain() const {
    return productWebsiteDomain();
}

void AboutViewModel::openWebsite() {
    openProductWebsite();
}

void AboutViewModel::checkForUpdates() {
    applicationUpdateChecker().startCheck(true);
}
