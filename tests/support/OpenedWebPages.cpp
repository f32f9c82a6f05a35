#include "OpenedWebPages.h"

#include <QDesktopServices>

OpenedWebPages::OpenedWebPages() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
}

OpenedWebPages::~OpenedWebPages() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}
