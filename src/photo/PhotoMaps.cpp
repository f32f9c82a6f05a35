#include "photo/PhotoMaps.h"

#include "photo/MapsHandOff.h"

QString PhotoMaps::coordinatesText(double latitude, double longitude) {
    return QString::asprintf("%.6f, %.6f", latitude, longitude);
}

void PhotoMaps::openInMaps(double latitude, double longitude, const QString& name) {
    ::openInMaps(latitude, longitude, name);
}
