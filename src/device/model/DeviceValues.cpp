/*
 * Turns each device value into the string-keyed map QML reads, one key per field. Optional numbers
 * and dates become an invalid QVariant when absent, which QML reads as undefined rather than zero.
 * Enumerations go through rawValue, so a map carries their raw form and never the enum type
 * itself.
 */
#include "device/model/DeviceValues.h"

namespace {

// An empty optional gives a default-constructed, invalid QVariant, so an unknown battery level
// stays distinct from a level of 0.
template <typename Number> QVariant optionalNumber(const std::optional<Number>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

QVariantMap variantMap(const AndroidDevice& device) {
    return {{QStringLiteral("id"), device.id},
            {QStringLiteral("name"), device.name},
            {QStringLiteral("state"), rawValue(device.state)},
            {QStringLiteral("connectionMethod"), rawValue(device.connectionMethod)}};
}

QVariantMap variantMap(const DeviceFile& file) {
    return {
        {QStringLiteral("name"), file.name},
        {QStringLiteral("path"), file.path},
        {QStringLiteral("isDirectory"), file.isDirectory},
        {QStringLiteral("size"), optionalNumber(file.size)},
        {QStringLiteral("modifiedAt"), file.modifiedAt ? QVariant(*file.modifiedAt) : QVariant()}};
}

// freeStoragePercent is computed by DeviceInfo when the map is made and is wrapped like the stored
// numbers, so it is undefined whenever the method returns no value.
QVariantMap variantMap(const DeviceInfo& info) {
    return {{QStringLiteral("model"), info.model},
            {QStringLiteral("androidVersion"), info.androidVersion},
            {QStringLiteral("batteryLevel"), optionalNumber(info.batteryLevel)},
            {QStringLiteral("isCharging"), info.isCharging},
            {QStringLiteral("freeStorage"), optionalNumber(info.freeStorage)},
            {QStringLiteral("totalStorage"), optionalNumber(info.totalStorage)},
            {QStringLiteral("freeStoragePercent"), optionalNumber(info.freeStoragePercent())}};
}

// The title is computed here, so the map holds it in the interface language of this moment; after
// a language change only a newly made map shows the new title.
QVariantMap variantMap(const StorageLocation& location) {
    return {{QStringLiteral("path"), location.path},
            {QStringLiteral("icon"), location.icon},
            {QStringLiteral("title"), location.title()}};
}
