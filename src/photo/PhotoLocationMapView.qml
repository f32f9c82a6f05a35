// Where a photo was taken: the map card centred on the position with a 0.02° span and a
// marker, the box with the place name and the coordinates, and a header with the title, the
// file name, "Open in Maps" and the close button.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Photo

Item {
    id: view

    property real latitude
    property real longitude
    property string fileName
    // The resolved place; undefined when there is none, which is not the same as empty.
    property var placeName
    property bool isPresented: false
    signal close

    readonly property bool hasPlaceName: typeof placeName === "string"
    readonly property real regionSpan: 0.02

    function startClosing() {
        closing.start()
    }

    Accessible.name: Language.text("Место съёмки на карте", "Photo location on map")
    Component.onCompleted: isPresented = true

    SequentialAnimation {
        id: closing
        PropertyAction { target: view; property: "isPresented"; value: false }
        PauseAnimation { duration: 180 }
        ScriptAction { script: view.close() }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.windowBackground
        opacity: view.isPresented ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: view.isPresented ? 220 : 180; easing.type: view.isPresented ? Easing.OutQuad : Easing.InQuad }
        }
    }

    Item {
        id: card
        anchors.fill: parent
        anchors.topMargin: 64
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.bottomMargin: 20
        scale: view.isPresented ? 1 : 0.97
        opacity: view.isPresented ? 1 : 0
        Behavior on scale { NumberAnimation { duration: view.isPresented ? 220 : 180 } }
        Behavior on opacity { NumberAnimation { duration: view.isPresented ? 220 : 180 } }

        TileMapView {
            id: map
            objectName: "photoMap"
            anchors.fill: parent
            markerLatitude: view.latitude
            markerLongitude: view.longitude
            markerTitle: view.hasPlaceName ? view.placeName : Language.text("Место съёмки", "Photo location")
            // Until the user moves the map, a new size shows the region afresh; after that the
            // map stays where the user took it.
            function fitRegion() {
                if (width > 0 && height > 0 && !movedByUser)
                    showRegion(view.regionSpan, view.regionSpan)
            }
            onWidthChanged: fitRegion()
            onHeightChanged: fitRegion()
        }
        RoundedCornerMask {
            anchors.fill: parent
            radius: 16
            color: Theme.palette.windowBackground
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: "transparent"
            border.width: 1
            border.color: Theme.palette.border
        }

        Rectangle {
            objectName: "mapInformationBox"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.leftMargin: 18
            anchors.bottomMargin: 18
            width: info.implicitWidth + 28
            height: info.implicitHeight + 22
            radius: 11
            color: Qt.rgba(Theme.palette.surface.r, Theme.palette.surface.g, Theme.palette.surface.b, 0.94)
            border.width: 1
            border.color: Theme.palette.border

            Column {
                id: info
                x: 14
                y: 11
                spacing: 4
                Text {
                    objectName: "mapPlaceName"
                    textFormat: Text.PlainText
                    visible: view.hasPlaceName && view.placeName.length > 0
                    text: view.hasPlaceName ? view.placeName : ""
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Row {
                    spacing: 5
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Icons.source("location.fill")
                        sourceSize: Qt.size(11, 11)
                        color: Theme.palette.textSecondary
                    }
                    Text {
                        objectName: "mapCoordinates"
                        textFormat: Text.PlainText
                        text: PhotoMaps.coordinatesText(view.latitude, view.longitude)
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.palette.textSecondary
                    }
                }
            }
        }
    }

    Row {
        id: header
        anchors.top: parent.top
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        spacing: 10
        opacity: view.isPresented ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: view.isPresented ? 220 : 180 } }

        GlassCapsule {
            id: titleCapsule
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            width: Math.min(titleColumn.implicitWidth + 32,
                            header.width - mapsButton.width - closeButton.width - header.spacing * 3)
            Column {
                id: titleColumn
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    text: Language.text("Место съёмки на карте", "Photo location on map")
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Text {
                    objectName: "mapFileName"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: view.fileName
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: 11
                    color: Theme.palette.textSecondary
                }
            }
        }
        Item {
            width: Math.max(0, header.width - titleCapsule.width - mapsButton.width - closeButton.width - header.spacing * 3)
            height: 1
        }
        AbstractButton {
            id: mapsButton
            objectName: "openInMapsButton"
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 40
            implicitWidth: mapsLabel.implicitWidth + 26
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: Language.text("Открыть в Картах", "Open in Maps")
            Accessible.name: ToolTip.text
            background: GlassCapsule {}
            contentItem: Item {
                Row {
                    id: mapsLabel
                    anchors.centerIn: parent
                    spacing: 6
                    IconImage {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Icons.source("map.fill")
                        sourceSize: Qt.size(13, 13)
                        color: Theme.palette.textPrimary
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: Language.text("Открыть в Картах", "Open in Maps")
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.palette.textPrimary
                    }
                }
            }
            onClicked: PhotoMaps.openInMaps(view.latitude, view.longitude,
                                            view.hasPlaceName ? view.placeName : view.fileName)
        }
        CloseCircleButton {
            id: closeButton
            objectName: "mapCloseButton"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: view.startClosing()
        }
    }
}
