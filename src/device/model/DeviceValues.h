// The device vocabulary as QML reads it: one map per value, keyed by the field names.
#pragma once

#include "device/model/AndroidDevice.h"
#include "device/model/DeviceFile.h"
#include "device/model/DeviceInfo.h"
#include "device/model/StorageLocation.h"

#include <QVariantMap>

#include <optional>

QVariantMap variantMap(const AndroidDevice& device);
QVariantMap variantMap(const DeviceFile& file);
QVariantMap variantMap(const DeviceInfo& info);
QVariantMap variantMap(const StorageLocation& location);

// An absent value is QML's undefined.
template <typename Value> QVariant optionalVariant(const std::optional<Value>& value) {
    return value ? QVariant::fromValue(variantMap(*value)) : QVariant();
}
