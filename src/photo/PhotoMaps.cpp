#include "photo/PhotoMaps.h"

#include "async/Spawn.h"
#include "photo/MapsHandOff.h"

QString PhotoMaps::coordinatesText(double latitude, double longitude) {
    return QString::asprintf("%.6f, %.6f", latitude, longitude);
}

void PhotoMaps::openInMaps(double latitude, double longitude, const QString& name) {
    // The desktop answers in its own time; the window goes on meanwhile.
    spawn(::openInMaps(latitude, longitude, name));
}
