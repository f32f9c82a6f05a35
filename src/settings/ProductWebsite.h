// The product web site: its release manifest, its home pages and their language.
#pragma once

#include "interface/AppLanguageManager.h"

#include <QString>
#include <QUrl>

// https://pavrel.app, or the address in PAVREL_SITE_URL.
QUrl productWebsiteURL();
// The site's /downloads/latest.json.
QUrl releaseManifestURL();
// The site's /ru/ or /en/ page.
QUrl productWebsiteHomePage(AppLanguage language);
// The site's host name, as the update dialog names it ("pavrel.app").
QString productWebsiteDomain();

// Opens the home page in the interface language in the default browser.
void openProductWebsite();
