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

    // Centres on the marker with the given span in degrees.
    function showRegion(latitudeSpan, longitudeSpan) {
        viewport.showRegion(markerLatitude, markerLongitude, latitudeSpan, longitudeSpan)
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
            viewport.pan(mouse.x - last.x, mouse.y - last.y)
            last = Qt.point(mouse.x, mouse.y)
        }
        onDoubleClicked: mouse => viewport.zoomAround(2, mouse.x, mouse.y)
        onWheel: wheel => {
            const precise = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
            if (precise && !(wheel.modifiers & Qt.ControlModifier))
                viewport.pan(wheel.pixelDelta.x, wheel.pixelDelta.y)
            else
                viewport.zoomAround(Math.pow(2, (precise ? wheel.pixelDelta.y / 100 : wheel.angleDelta.y / 240)),
                                    wheel.x, wheel.y)
        }
    }

    PinchHandler {
        target: null
        property real lastScale: 1
        onActiveChanged: lastScale = 1
        onScaleChanged: {
            if (!active)
                return
            viewport.zoomAround(scale / lastScale, centroid.position.x, centroid.position.y)
            lastScale = scale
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
