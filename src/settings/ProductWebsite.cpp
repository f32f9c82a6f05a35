#include "settings/ProductWebsite.h"

#include <QDesktopServices>

namespace {
constexpr auto defaultSite = "https://pavrel.app";

// The site's address with `path` appended to its own path, so that a site under a path
// prefix keeps it.
QUrl onSite(const QString& path) {
    QUrl url = productWebsiteURL();
    QString sitePath = url.path();
    while (sitePath.endsWith(QLatin1Char('/'))) {
        sitePath.chop(1);
    }
    url.setPath(sitePath + path);
    return url;
}
} // namespace

QUrl productWebsiteURL() {
    const QString overridden = qEnvironmentVariable("PAVREL_SITE_URL");
    return QUrl(overridden.isEmpty() ? QString::fromLatin1(defaultSite) : overridden);
}

QUrl releaseManifestURL() {
    return onSite(QStringLiteral("/downloads/latest.json"));
}

QUrl productWebsiteHomePage(AppLanguage language) {
    return onSite(language == AppLanguage::english ? QStringLiteral("/en/")
                                                   : QStringLiteral("/ru/"));
}

QString productWebsiteDomain() {
    return productWebsiteURL().host();
}

void openProductWebsite() {
    QDesktopServices::openUrl(productWebsiteHomePage(AppLanguageManager::shared().current()));
}
