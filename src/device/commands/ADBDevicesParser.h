// Reading of `adb devices -l`: the phones adb sees, not the files of a folder.
#pragma once

#include "device/model/AndroidDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A serial with an address and a port, or one adb found through mDNS.
bool isWifiSerial(const QString& serial);

// "0123456789abcdef       device usb:2-1 product:panther model:Pixel_7 device:panther
// transport_id:1"
// A USB phone adb may not open has a state of several words, its reason varying with the
// system, and older servers hide its serial as "????????????":
// "0123456789abcdef       no permissions (missing udev rules? user is in the plugdev group);
// see [http://developer.android.com/tools/device.html] usb:1-1 transport_id:1"
std::optional<AndroidDevice> parseADBDevicesLine(const QString& line);

// The whole output: a header line ("List of devices attached"), then one line per device.
QList<AndroidDevice> parseADBDevices(const QByteArray& output);
