// The "Details" column: the facts of the one selected item, or a summary of several; for one
// photo also its image, its properties, where it was taken and its DNG tags.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Rectangle {
    id: inspector

    property var files: []
    property var totalSize
    property bool isCalculatingSize: false
    property var photoDetails
    property bool isLoadingPhotoDetails: false
    // The place name, undefined when none was found.
    property var photoPlace
    property bool isResolvingPhotoPlace: false
    // The coordinates button: the photo's position as {latitude, longitude, …}.
    signal openMap(var location)
    // A click on the photo: open it full size.
    signal openPreview

    readonly property bool single: files.length === 1
    readonly property var file: single ? files[0] : null
    readonly property string extension: {
        if (!file || file.isDirectory)
            return ""
        const dot = file.name.lastIndexOf(".")
        return dot > 0 ? file.name.substring(dot + 1) : ""
    }
    readonly property bool isPhoto: ["jpg", "jpeg", "png", "webp", "heic", "heif", "gif", "tif", "tiff", "bmp", "dng"]
                                    .indexOf(extension.toLowerCase()) >= 0
    readonly property bool hasPreview: isPhoto && photoDetails !== undefined && photoDetails !== null
    readonly property var metadata: hasPreview ? photoDetails.metadata : undefined
    readonly property var location: metadata ? metadata.location : undefined
    readonly property var imageRows: hasPreview ? PhotoFacts.imageRows(metadata) : []
    readonly property var dngRows: hasPreview ? PhotoFacts.dngRows(metadata) : []

    function sizeText(value) {
        return value === undefined || value === null ? "—" : Format.byteCount(value)
    }

    implicitWidth: 286
    color: Theme.palette.surface

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.palette.border
    }

    Item {
        id: header
        x: 1
        width: parent.width - 1
        height: 68
        Text {
            objectName: "inspectorTitle"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: inspector.files.length < 2 ? Language.text("Информация об объекте", "Item information")
                                             : Language.text("Выбранные объекты", "Selected items")
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.palette.border
        }
    }

    Column {
        visible: inspector.files.length === 0
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: "info.circle"
            size: 24
        }
        Text {
            objectName: "inspectorEmpty"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Language.text("Выберите файл или папку, чтобы увидеть сведения",
                                "Select a file or folder to see its details")
            font.pixelSize: 12
            color: Theme.palette.textSecondary
        }
    }

    Flickable {
        objectName: "inspectorScroll"
        visible: inspector.files.length > 0
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        x: 1
        width: parent.width - 1
        contentHeight: body.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: body
            width: parent.width

            Column {
                width: parent.width
                topPadding: 18
                bottomPadding: 12
                spacing: 10

                AbstractButton {
                    id: previewButton
                    objectName: "inspectorPreview"
                    visible: inspector.hasPreview && preview.hasImage
                    anchors.horizontalCenter: parent.horizontalCenter
                    // Fitted within 238 × 150.
                    readonly property real fit: Math.min(238 / Math.max(1, preview.imageSize.width),
                                                         150 / Math.max(1, preview.imageSize.height))
                    width: Math.max(1, preview.imageSize.width * fit)
                    height: Math.max(1, preview.imageSize.height * fit)
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    Accessible.name: Language.text("Открыть в полном размере", "Open full size")
                    ToolTip.visible: hovered
                    ToolTip.delay: 600
                    ToolTip.text: Accessible.name
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: inspector.openPreview()
                    contentItem: FileImageView {
                        id: preview
                        radius: 6
                        image: inspector.hasPreview ? inspector.photoDetails.preview : undefined
                    }
                    background: Rectangle {
                        anchors.fill: parent
                        anchors.margins: -3
                        radius: 8
                        color: "transparent"
                        border.width: previewButton.visualFocus || previewButton.hovered ? 2 : 0
                        border.color: Theme.palette.accent
                    }
                }
                Item {
                    visible: !previewButton.visible
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 68
                    height: 62
                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: inspector.single ? EntryPresentation.symbolName(inspector.file.name, inspector.file.isDirectory)
                                                 : "square.stack.3d.up.fill"
                        size: 44
                        tint: inspector.single && inspector.file.isDirectory ? Theme.palette.accent : Theme.palette.textSecondary
                    }
                }
                Text {
                    objectName: "inspectorHeading"
                    textFormat: Text.PlainText
                    width: parent.width - 32
                    x: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    text: inspector.single ? inspector.file.name
                                           : Language.text("Выбрано: ", "Selected: ") + inspector.files.length
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
            }

            Column {
                visible: inspector.single
                width: parent.width
                InspectorRow {
                    width: parent.width
                    label: Language.text("Имя", "Name")
                    value: inspector.single ? inspector.file.name : ""
                }
                InspectorRow {
                    objectName: "inspectorKind"
                    width: parent.width
                    label: Language.text("Тип", "Kind")
                    value: !inspector.single ? ""
                           : inspector.file.isDirectory ? Language.text("Папка", "Folder")
                           : inspector.extension.length > 0 ? inspector.extension.toUpperCase() + Language.text(" файл", " file")
                           : Language.text("Файл", "File")
                }
                InspectorRow {
                    objectName: "inspectorSize"
                    width: parent.width
                    label: Language.text("Размер", "Size")
                    value: !inspector.single ? ""
                           : inspector.file.isDirectory ? (inspector.isCalculatingSize ? "…" : inspector.sizeText(inspector.totalSize))
                           : inspector.sizeText(inspector.file.size)
                }
                InspectorRow {
                    width: parent.width
                    label: Language.text("Изменён", "Modified")
                    value: inspector.single ? EntryPresentation.modificationText(inspector.file.modifiedAt) : ""
                }
                InspectorRow {
                    width: parent.width
                    label: Language.text("Расположение", "Location")
                    value: inspector.single ? EntryPresentation.parentPath(inspector.file.path) : ""
                }
                InspectorRow {
                    width: parent.width
                    label: Language.text("Полный путь", "Full path")
                    value: inspector.single ? inspector.file.path : ""
                }
                Row {
                    visible: inspector.isPhoto && !inspector.hasPreview && inspector.isLoadingPhotoDetails
                    padding: 16
                    spacing: 8
                    Spinner {
                        anchors.verticalCenter: parent.verticalCenter
                        size: 12
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: Language.text("Загрузка метаданных…", "Loading metadata…")
                        font.pixelSize: 11
                        color: Theme.palette.textSecondary
                    }
                }
            }

            Column {
                objectName: "inspectorPhoto"
                visible: inspector.single && inspector.hasPreview
                width: parent.width

                InspectorSectionHeader {
                    visible: inspector.imageRows.length > 0
                    width: parent.width
                    text: Language.text("Свойства изображения", "Image properties")
                }
                Repeater {
                    model: inspector.imageRows
                    InspectorRow {
                        required property var modelData
                        objectName: "photo-" + modelData.name
                        width: parent.width
                        label: Language.pair(modelData.label)
                        value: Language.pair(modelData.value)
                    }
                }

                Column {
                    visible: inspector.location !== undefined && inspector.location !== null
                    width: parent.width

                    InspectorSectionHeader {
                        width: parent.width
                        text: Language.text("Место съёмки", "Photo location")
                    }
                    Item {
                        objectName: "photoPlaceResolving"
                        visible: inspector.isResolvingPhotoPlace
                        width: parent.width
                        height: resolving.implicitHeight
                        Row {
                            id: resolving
                            padding: 16
                            spacing: 8
                            Spinner {
                                anchors.verticalCenter: parent.verticalCenter
                                size: 12
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: Language.text("Определяем место…", "Finding place…")
                                font.pixelSize: 11
                                color: Theme.palette.textSecondary
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.palette.border
                            opacity: 0.65
                        }
                    }
                    InspectorRow {
                        objectName: "photo-place"
                        visible: !inspector.isResolvingPhotoPlace
                        width: parent.width
                        label: Language.text("Место", "Place")
                        value: inspector.photoPlace !== undefined && inspector.photoPlace !== null
                               ? inspector.photoPlace
                               : Language.text("Не удалось определить", "Could not determine")
                    }
                    AbstractButton {
                        id: coordinatesButton
                        objectName: "photoCoordinates"
                        width: parent.width
                        hoverEnabled: true
                        focusPolicy: Qt.TabFocus
                        Accessible.name: Language.text("Показать на карте", "Show on map")
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: Accessible.name
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        onClicked: inspector.openMap(inspector.location)
                        contentItem: Item {
                            implicitHeight: coordinates.implicitHeight + 22
                            SymbolIcon {
                                id: mapSymbol
                                x: 16
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "map.fill"
                                size: 14
                                tint: Theme.palette.accent
                            }
                            Column {
                                id: coordinates
                                anchors.left: mapSymbol.right
                                anchors.leftMargin: 8
                                anchors.right: parent.right
                                anchors.rightMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    textFormat: Text.PlainText
                                    text: Language.text("Координаты", "Coordinates")
                                    font.pixelSize: 10
                                    color: Theme.palette.textSecondary
                                }
                                Text {
                                    objectName: "photoCoordinatesText"
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: inspector.location
                                          ? PhotoFacts.coordinatesText(inspector.location.latitude, inspector.location.longitude)
                                          : ""
                                    font.pixelSize: 12
                                    color: Theme.palette.accent
                                }
                            }
                        }
                        background: Rectangle {
                            color: coordinatesButton.down ? Theme.palette.selection
                                   : coordinatesButton.hovered || coordinatesButton.visualFocus ? Theme.palette.surfaceSecondary
                                   : "transparent"
                            Rectangle {
                                anchors.bottom: parent.bottom
                                width: parent.width
                                height: 1
                                color: Theme.palette.border
                                opacity: 0.65
                            }
                        }
                    }
                    Repeater {
                        model: inspector.hasPreview ? PhotoFacts.locationRows(inspector.metadata) : []
                        InspectorRow {
                            required property var modelData
                            objectName: "photo-" + modelData.name
                            width: parent.width
                            label: Language.pair(modelData.label)
                            value: Language.pair(modelData.value)
                        }
                    }
                }

                Column {
                    visible: inspector.dngRows.length > 0
                    width: parent.width
                    InspectorSectionHeader {
                        width: parent.width
                        text: "RAW / DNG"
                    }
                    Repeater {
                        model: inspector.dngRows
                        InspectorRow {
                            required property var modelData
                            objectName: "photo-" + modelData.name
                            width: parent.width
                            label: Language.pair(modelData.label)
                            value: Language.pair(modelData.value)
                        }
                    }
                }
            }

            Column {
                visible: inspector.files.length > 1
                width: parent.width
                InspectorRow {
                    objectName: "inspectorCount"
                    width: parent.width
                    label: Language.text("Объектов выбрано", "Items selected")
                    value: inspector.files.length
                }
                InspectorRow {
                    objectName: "inspectorTotalSize"
                    width: parent.width
                    label: Language.text("Размер", "Size")
                    value: inspector.isCalculatingSize ? "…" : inspector.sizeText(inspector.totalSize)
                }
            }
        }
    }
}
