// An interactive raster map: OpenStreetMap tiles placed by the viewport, panned by dragging
// or a two-finger scroll, zoomed by the wheel, a pinch or a double click; a marker with its
// title at one position, and the attribution the tile policy requires.
import QtQuick
import QtQuick.Controls.impl
import Pavrel.Interface
import Pavrel.Photo

Item {
    id: map

    property real markerLatitude
    property real markerLongitude
    property string markerTitle
    property alias viewport: viewport
    // Whether the user has panned or zoomed since the region was shown.
    property bool movedByUser: false

    // Centres on the marker with the given span in degrees.
    function showRegion(latitudeSpan, longitudeSpan) {
        viewport.showRegion(markerLatitude, markerLongitude, latitudeSpan, longitudeSpan)
        movedByUser = false
    }
    function panByUser(dx, dy) {
        viewport.pan(dx, dy)
        movedByUser = true
    }
    function zoomByUser(factor, x, y) {
        viewport.zoomAround(factor, x, y)
        movedByUser = true
    }

    clip: true

    MapViewport {
        id: viewport
        viewWidth: map.width
        viewHeight: map.height
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.dark ? "#2b2d31" : "#e8e4dc"
    }

    Repeater {
        model: viewport.tiles
        Image {
            required property var modelData
            objectName: "mapTile"
            x: modelData.x
            y: modelData.y
            // Half a pixel more hides the seams of scaled tiles.
            width: modelData.size + 0.5
            height: modelData.size + 0.5
            source: modelData.source
            asynchronous: true
            smooth: true
            cache: true
        }
    }

    MouseArea {
        anchors.fill: parent
        property point last
        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onPressed: mouse => last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: mouse => {
            map.panByUser(mouse.x - last.x, mouse.y - last.y)
            last = Qt.point(mouse.x, mouse.y)
        }
        onDoubleClicked: mouse => map.zoomByUser(2, mouse.x, mouse.y)
        onWheel: wheel => {
            const precise = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
            if (precise && !(wheel.modifiers & Qt.ControlModifier))
                map.panByUser(wheel.pixelDelta.x, wheel.pixelDelta.y)
            else
                map.zoomByUser(Math.pow(2, (precise ? wheel.pixelDelta.y / 100 : wheel.angleDelta.y / 240)),
                               wheel.x, wheel.y)
        }
    }

    PinchHandler {
        target: null
        // Of this pinch alone: the handler's scale carries every earlier pinch too.
        property real lastScale: 1
        onActiveChanged: lastScale = 1
        onActiveScaleChanged: {
            if (!active)
                return
            map.zoomByUser(activeScale / lastScale, centroid.position.x, centroid.position.y)
            lastScale = activeScale
        }
    }

    Item {
        id: marker
        objectName: "mapMarker"
        // Reading the zoom ties the position to every move of the camera.
        readonly property point point: viewport.zoom >= 0 ? viewport.viewPoint(map.markerLatitude, map.markerLongitude)
                                                          : Qt.point(0, 0)
        x: point.x
        y: point.y

        Rectangle {
            x: -15
            y: -38
            width: 30
            height: 30
            radius: 15
            color: Theme.palette.accent
            border.width: 2
            border.color: "white"
            IconImage {
                anchors.centerIn: parent
                source: Icons.source("photo.fill")
                sourceSize: Qt.size(14, 14)
                color: "white"
            }
        }
        Rectangle {
            x: -4
            y: -10
            width: 8
            height: 8
            rotation: 45
            color: Theme.palette.accent
        }
        Rectangle {
            x: -3
            y: -3
            width: 6
            height: 6
            radius: 3
            color: Theme.palette.accent
            border.width: 1
            border.color: "white"
        }
        Text {
            objectName: "mapMarkerTitle"
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 6
            visible: text.length > 0
            text: map.markerTitle
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
            style: Text.Outline
            styleColor: Theme.palette.windowBackground
        }
    }

    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: attribution.implicitWidth + 12
        height: attribution.implicitHeight + 4
        color: Qt.rgba(1, 1, 1, 0.75)
        Text {
            id: attribution
            objectName: "mapAttribution"
            anchors.centerIn: parent
            textFormat: Text.StyledText
            text: "© <a href=\"https://www.openstreetmap.org/copyright\">OpenStreetMap</a> contributors"
            font.pixelSize: 10
            color: "#333333"
            linkColor: "#1a5fb4"
            onLinkActivated: link => Qt.openUrlExternally(link)
        }
    }
}
