// "Open in Maps": hands the photo's position to the desktop's maps application as a geo:
// address, or opens it on openstreetmap.org in the browser when no application takes geo:.
// The desktop is asked without blocking the window.
#pragma once

#include "async/Task.h"

#include <QString>
#include <QUrl>

// geo:55.750000,37.620000?q=55.750000,37.620000(Red Square)
QUrl geoAddress(double latitude, double longitude, const QString& name);
// https://www.openstreetmap.org/search?query=Red%20Square&mlat=…&mlon=…#map=16/…/…: the
// marker at the position, the name in the search field; without a name the map alone.
QUrl openStreetMapAddress(double latitude, double longitude, const QString& name);

// Whether an application is registered for geo: addresses (xdg-mime on Linux); a desktop
// that has not answered within 3 s counts as having none.
Task<bool> desktopOpensGeoAddresses();

// The map item's name is `name`, which the caller picks (the place, else the file name).
Task<void> openInMaps(double latitude, double longitude, QString name);
