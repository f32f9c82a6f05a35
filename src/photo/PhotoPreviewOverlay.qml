// The photo preview: the photo as large as it fits on the window background, zoomed up to
// six times with the wheel, a pinch or Ctrl + "+"/"-", reset by a double click, moved by a
// drag or a two-finger scroll while zoomed; the name and the close button float above.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Photo

Item {
    id: overlay

    property string fileName
    property var image
    readonly property bool hasImage: photo.hasImage
    property bool isLoading: false
    // The closing sequence's end: the fade has run.
    signal close

    property real zoomScale: 1
    property point imageOffset: Qt.point(0, 0)
    property real gestureMagnification: 1
    property point gestureOffset: Qt.point(0, 0)
    property bool isPresented: false
    readonly property real effectiveZoom: Math.min(6, Math.max(1, zoomScale * gestureMagnification))
    readonly property real maximumZoom: 6

    function clampedZoom(value) {
        return Math.min(maximumZoom, Math.max(1, value))
    }
    function setZoom(value) {
        zoomScale = clampedZoom(value)
        if (zoomScale === 1)
            imageOffset = Qt.point(0, 0)
    }
    function resetZoom() {
        resetAnimation.restart()
    }
    function startClosing() {
        closing.start()
    }

    Accessible.name: Language.text("Просмотр фото", "Photo preview")
    Component.onCompleted: isPresented = true

    SequentialAnimation {
        id: closing
        PropertyAction { target: overlay; property: "isPresented"; value: false }
        PauseAnimation { duration: 180 }
        ScriptAction { script: overlay.close() }
    }
    ParallelAnimation {
        id: resetAnimation
        NumberAnimation { target: overlay; property: "zoomScale"; to: 1; duration: 200; easing.type: Easing.InOutQuad }
        PropertyAnimation { target: overlay; property: "imageOffset"; to: Qt.point(0, 0); duration: 200; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        objectName: "previewBackdrop"
        anchors.fill: parent
        color: Theme.palette.windowBackground
        opacity: overlay.isPresented ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: overlay.isPresented ? 220 : 180; easing.type: overlay.isPresented ? Easing.OutQuad : Easing.InQuad }
        }
    }

    Item {
        id: imageArea
        anchors.fill: parent
        anchors.topMargin: 76
        anchors.bottomMargin: 24
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        scale: overlay.isPresented ? 1 : 0.97
        Behavior on scale {
            NumberAnimation { duration: overlay.isPresented ? 220 : 180; easing.type: overlay.isPresented ? Easing.OutQuad : Easing.InQuad }
        }

        PhotoImageView {
            id: photo
            objectName: "previewImage"
            anchors.fill: parent
            image: overlay.image
            zoom: overlay.effectiveZoom
            offset: Qt.point(overlay.imageOffset.x + overlay.gestureOffset.x,
                             overlay.imageOffset.y + overlay.gestureOffset.y)
            opacity: overlay.hasImage ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
        }

        MouseArea {
            id: pointer
            objectName: "previewGestures"
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            property point pressPoint
            property bool dragging: false

            onPressed: mouse => {
                pressPoint = Qt.point(mouse.x, mouse.y)
                dragging = false
            }
            onPositionChanged: mouse => {
                const dx = mouse.x - pressPoint.x
                const dy = mouse.y - pressPoint.y
                if (!dragging && Math.hypot(dx, dy) >= 2)
                    dragging = true
                if (dragging && overlay.effectiveZoom > 1)
                    overlay.gestureOffset = Qt.point(dx, dy)
            }
            onReleased: {
                if (dragging && overlay.effectiveZoom > 1)
                    overlay.imageOffset = Qt.point(overlay.imageOffset.x + overlay.gestureOffset.x,
                                                   overlay.imageOffset.y + overlay.gestureOffset.y)
                overlay.gestureOffset = Qt.point(0, 0)
                dragging = false
            }
            onDoubleClicked: overlay.resetZoom()
            onWheel: wheel => {
                const precise = wheel.pixelDelta.x !== 0 || wheel.pixelDelta.y !== 0
                if (precise && !(wheel.modifiers & Qt.ControlModifier)) {
                    // A two-finger scroll pans a zoomed photo and passes on otherwise.
                    if (overlay.effectiveZoom > 1) {
                        overlay.imageOffset = Qt.point(overlay.imageOffset.x + wheel.pixelDelta.x,
                                                       overlay.imageOffset.y + wheel.pixelDelta.y)
                    } else {
                        wheel.accepted = false
                    }
                    return
                }
                const steps = (precise ? wheel.pixelDelta.y / 50 : wheel.angleDelta.y / 120)
                overlay.setZoom(overlay.zoomScale * Math.pow(1.25, steps))
            }
        }

        PinchHandler {
            target: null
            onActiveChanged: {
                if (!active) {
                    overlay.setZoom(overlay.zoomScale * overlay.gestureMagnification)
                    overlay.gestureMagnification = 1
                }
            }
            // The handler's scale carries every earlier pinch too; activeScale is this one's.
            onActiveScaleChanged: if (active) overlay.gestureMagnification = activeScale
        }

        Column {
            objectName: "loadingPhoto"
            anchors.centerIn: parent
            spacing: 12
            visible: !overlay.hasImage && overlay.isLoading

            Spinner {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 24
                tint: Theme.palette.textSecondary
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: Language.text("Загрузка фотографии…", "Loading photo…")
                font.pixelSize: 13
                color: Theme.palette.textSecondary
            }
        }

        IconImage {
            objectName: "photoUnavailable"
            anchors.centerIn: parent
            visible: !overlay.hasImage && !overlay.isLoading
            source: Icons.source("photo.badge.exclamationmark")
            sourceSize: Qt.size(42, 42)
            color: Theme.palette.textSecondary
        }

        GlassCapsule {
            objectName: "loadingFullSize"
            visible: overlay.hasImage && overlay.isLoading
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 72 - 24
            width: Math.min(parent.width - 36, 320)
            height: 44
            radius: 12

            Column {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Language.text("Загрузка фото в полном размере…", "Loading full-size photo…")
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.palette.textPrimary
                }
                // An indeterminate bar: an accent stripe running along a thin track.
                Rectangle {
                    width: parent.width
                    height: 4
                    radius: 2
                    clip: true
                    color: Theme.palette.surfaceSecondary
                    Rectangle {
                        width: parent.width / 3
                        height: parent.height
                        radius: 2
                        color: Theme.palette.accent
                        NumberAnimation on x {
                            from: -parent.width / 3
                            to: parent.width
                            duration: 1200
                            loops: Animation.Infinite
                        }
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
        layoutDirection: Qt.LeftToRight
        spacing: 16
        opacity: overlay.isPresented ? 1 : 0
        Behavior on opacity {
            NumberAnimation { duration: overlay.isPresented ? 220 : 180 }
        }

        GlassCapsule {
            height: 40
            width: Math.min(nameText.implicitWidth + 32, header.width - closeButton.width - header.spacing)
            Text {
                id: nameText
                objectName: "previewFileName"
                textFormat: Text.PlainText
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                verticalAlignment: Text.AlignVCenter
                text: overlay.fileName
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.palette.textPrimary
            }
        }
        Item {
            width: header.width - closeButton.width - header.spacing * 2 - header.children[0].width
            height: 1
        }
        CloseCircleButton {
            id: closeButton
            objectName: "previewCloseButton"
            onClicked: overlay.startClosing()
        }
    }

    Shortcut {
        sequences: [StandardKey.ZoomIn, "Ctrl+="]
        onActivated: overlay.setZoom(overlay.zoomScale * 1.25)
    }
    Shortcut {
        sequence: StandardKey.ZoomOut
        onActivated: overlay.setZoom(overlay.zoomScale / 1.25)
    }
}
