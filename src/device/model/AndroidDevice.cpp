/*
 * Converts device states to and from the words adb prints for them. androidDeviceState compares
 * the text against each known state's word in turn and falls back to unknown.
 */
#include "device/model/AndroidDevice.h"

QString rawValue(AndroidDevice::State state) {
    switch (state) {
    case AndroidDevice::State::connected:
        return QStringLiteral("device");
    case AndroidDevice::State::unauthorized:
        return QStringLiteral("unauthorized");
    case AndroidDevice::State::offline:
        return QStringLiteral("offline");
    case AndroidDevice::State::noPermissions:
        return QStringLiteral("no permissions");
    case AndroidDevice::State::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

// The match is exact and case-sensitive, so "Device" gives unknown. unknown is left out of the
// loop, and "unknown" maps to it through the fallback.
AndroidDevice::State androidDeviceState(const QString& rawValue) {
    for (const auto state : {AndroidDevice::State::connected, AndroidDevice::State::unauthorized,
                             AndroidDevice::State::offline, AndroidDevice::State::noPermissions}) {
        if (rawValue == ::rawValue(state)) {
            return state;
        }
    }
    return AndroidDevice::State::unknown;
}
