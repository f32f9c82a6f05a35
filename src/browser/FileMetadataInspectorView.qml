// The "Details" column: the facts of the one selected item, or a summary of several.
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

                Image {
                    visible: inspector.hasPreview
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 238
                    height: 150
                    fillMode: Image.PreserveAspectFit
                    source: inspector.hasPreview ? inspector.photoDetails.previewSource || "" : ""
                }
                Item {
                    visible: !inspector.hasPreview
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 68
                    height: 62
                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: inspector.single ? FileTexts.symbolName(inspector.file.name, inspector.file.isDirectory)
                                                 : "square.stack.3d.up.fill"
                        size: 44
                        tint: inspector.single && inspector.file.isDirectory ? Theme.palette.accent : Theme.palette.textSecondary
                    }
                }
                Text {
                    objectName: "inspectorHeading"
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
                    value: inspector.single ? FileTexts.modificationText(inspector.file.modifiedAt) : ""
                }
                InspectorRow {
                    width: parent.width
                    label: Language.text("Расположение", "Location")
                    value: inspector.single ? FileTexts.parentPath(inspector.file.path) : ""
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
                        text: Language.text("Загрузка метаданных…", "Loading metadata…")
                        font.pixelSize: 11
                        color: Theme.palette.textSecondary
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
