// Cache keys of a device file: SHA-256 of the device, the path, the size and the modification
// time (and for images the requested size and a format generation), so any change to the file
// makes a new entry.
#pragma once

#include "device/model/AndroidDevice.h"
#include "device/model/DeviceFile.h"

#include <QString>

QString thumbnailKey(const DeviceFile& file, const AndroidDevice& device, int maxPixelSize);
QString metadataKey(const DeviceFile& file, const AndroidDevice& device);

// The shortest decimal text that reads back as the same double; whole numbers keep ".0"
// ("1700000000.0", "1700000000.25").
QString shortestNumberText(double value);
