// The device card: model and Android version, battery, free storage.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Row {
    id: card

    // { model, androidVersion, batteryLevel, isCharging, freeStorage, totalStorage }; absent
    // numbers are null or undefined. No info shows a dash in every value.
    property var info: null

    readonly property bool hasInfo: info !== null && info !== undefined
    readonly property bool hasLevel: hasInfo && known(info.batteryLevel)
    readonly property int level: hasLevel ? info.batteryLevel : 0
    readonly property bool charging: hasInfo && info.isCharging === true

    function known(value) {
        return value !== null && value !== undefined
    }
    function orDash(value) {
        return known(value) && String(value).length > 0 ? String(value) : "—"
    }

    spacing: 6

    DeviceInfoChip {
        objectName: "deviceChip"
        anchors.verticalCenter: parent.verticalCenter
        symbol: "iphone"
        tint: Theme.palette.accent
        value: card.hasInfo ? card.orDash(card.info.model) : "—"
        detail: card.hasInfo ? "Android " + card.info.androidVersion : " "
    }

    DeviceInfoChip {
        objectName: "batteryChip"
        anchors.verticalCenter: parent.verticalCenter
        // The level decides before charging does: no level shows an empty battery.
        symbol: {
            if (!card.hasLevel)
                return "battery.0percent"
            if (card.charging)
                return "battery.100percent.bolt"
            if (card.level > 75)
                return "battery.100percent"
            if (card.level > 50)
                return "battery.75percent"
            if (card.level > 25)
                return "battery.50percent"
            if (card.level > 10)
                return "battery.25percent"
            return "battery.0percent"
        }
        tint: {
            if (!card.hasLevel)
                return Theme.palette.textSecondary
            if (card.charging)
                return Theme.palette.connected
            if (card.level < 11)
                return Theme.palette.disconnected
            if (card.level < 26)
                return Theme.palette.warning
            return Theme.palette.connected
        }
        value: card.hasLevel ? card.level + "%" : "—"
        detail: card.charging ? Language.text("Заряжается", "Charging") : " "
    }

    DeviceInfoChip {
        objectName: "storageChip"
        anchors.verticalCenter: parent.verticalCenter
        symbol: "internaldrive.fill"
        tint: Theme.palette.textSecondary
        value: card.hasInfo && card.known(card.info.freeStorage)
               ? Language.text(Format.byteCount(card.info.freeStorage) + " свободно",
                               Format.byteCount(card.info.freeStorage) + " free")
               : "—"
        detail: {
            if (!card.hasInfo || !card.known(card.info.totalStorage))
                return Language.text("всего", "total")
            const total = Format.byteCount(card.info.totalStorage)
            if (card.known(card.info.freeStorage) && card.info.totalStorage > 0) {
                const percent = Math.round(card.info.freeStorage / card.info.totalStorage * 100)
                return Language.text("из " + total + " всего • " + percent + "%",
                                     "of " + total + " total • " + percent + "%")
            }
            return Language.text("из " + total + " всего", "of " + total + " total")
        }
    }
}
