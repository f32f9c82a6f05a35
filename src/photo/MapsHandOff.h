// "Open in Maps": hands the photo's position to the desktop's maps application as a geo:
// address, or opens it on openstreetmap.org in the browser when no application takes geo:.
#pragma once

#include <QString>
#include <QUrl>

// geo:55.750000,37.620000?q=55.750000,37.620000(Red Square)
QUrl geoAddress(double latitude, double longitude, const QString& name);
// https://www.openstreetmap.org/?mlat=…&mlon=…#map=16/…/…
QUrl openStreetMapAddress(double latitude, double longitude);

// Whether an application is registered for geo: addresses (xdg-mime on Linux).
bool desktopOpensGeoAddresses();

// The map item's name is `name`, which the caller picks (the place, else the file name).
void openInMaps(double latitude, double longitude, const QString& name);
