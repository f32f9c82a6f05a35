/*
 * Routes QDesktopServices::openUrl for http and https to the open slot while this object lives,
 * and unsets both handlers when it goes.
 */
#include "OpenedWebPages.h"

#include <QDesktopServices>

OpenedWebPages::OpenedWebPages() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

OpenedWebPages::~OpenedWebPages() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}
