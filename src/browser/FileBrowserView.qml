// The browser window's content: header, sidebar, toolbar, path bar, the file list, the
// inspector, and the alerts of the file operations. Every action calls the view model.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Item {
    id: browser

    required property var viewModel
    // Opens the settings or about sheet; absent where the window has no sheets.
    property var sheetRouter: null
    // The inspector's coordinates button: the window shows the photo's position on a map.
    // `placeName` is undefined when no place is known.
    signal photoMapRequested(real latitude, real longitude, string fileName, var placeName)

    property bool showingDeleteConfirmation: false
    property bool isInspectorPresented: false
    property bool isDropTarget: false
    readonly property real interfaceScale: BrowserInterfaceScale.scale
    readonly property int selectionCount: viewModel.selectedFileIDs.length
    readonly property bool canNavigateUp: viewModel.currentPath !== "/sdcard"
    readonly property var files: viewModel.files
    readonly property bool hasError: viewModel.errorMessage !== undefined && viewModel.errorMessage !== null

    objectName: "fileBrowser"

    FileDragSource {
        id: dragSource
        viewModel: browser.viewModel
    }

    function askToDelete() {
        if (selectionCount > 0 && viewModel.requireConnectedDevice())
            showingDeleteConfirmation = true
    }
    function focusList() {
        listArea.forceActiveFocus()
    }
    // The menu's Find and Go to Folder.
    function focusSearch() {
        toolbar.focusSearch()
    }
    function beginPathEntry() {
        pathField.beginEditing()
    }
    // Escape, leaving the field or the folder opened: the path bar shows the folder again.
    function endPathEntry() {
        const hadKeyboard = pathField.hasKeyboard
        viewModel.cancelPathEntry()
        pathField.endEditing()
        if (hadKeyboard)
            focusList()
    }
    function upload() {
        if (viewModel.showUploadPanel)
            viewModel.showUploadPanel()
    }
    function download() {
        if (viewModel.showDownloadPanel)
            viewModel.showDownloadPanel()
    }
    // Brings the row a key selected into view and makes it the current one.
    function showSelectedRow(row) {
        if (row < 0)
            return
        fileList.positionViewAtIndex(row, ListView.Contain)
        fileList.currentIndex = row
    }

    Column {
        anchors.fill: parent

        Rectangle {
            id: header
            width: parent.width
            height: 72
            color: Theme.palette.windowBackground

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 18
                spacing: 12
                HeaderTile {
                    objectName: "settingsTile"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 58
                    symbol: "gearshape.fill"
                    caption: Language.text("Настройки", "Settings")
                    onClicked: if (browser.sheetRouter) browser.sheetRouter.openSettings()
                }
                HeaderTile {
                    objectName: "aboutTile"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70
                    symbol: "info.circle.fill"
                    caption: Language.text("О программе", "About")
                    onClicked: if (browser.sheetRouter) browser.sheetRouter.openAbout()
                }
                InterfaceScaleControl {
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 18
                spacing: 12
                ConnectionStatusView {
                    objectName: "connectionBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    isConnected: browser.viewModel.isConnected
                    deviceName: browser.viewModel.device ? browser.viewModel.device.name : ""
                    connectionMethod: browser.viewModel.device ? browser.viewModel.device.connectionMethod : ""
                }
                DeviceInfoView {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: browser.viewModel.deviceInfo !== undefined
                    info: browser.viewModel.deviceInfo
                }
                AbstractButton {
                    id: disconnectButton
                    objectName: "disconnectButton"
                    anchors.verticalCenter: parent.verticalCenter
                    leftPadding: 12
                    rightPadding: 12
                    topPadding: 7
                    bottomPadding: 7
                    focusPolicy: Qt.TabFocus
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    background: Rectangle {
                        radius: height / 2
                        border.width: disconnectButton.visualFocus ? 2 : 0
                        border.color: Theme.palette.textPrimary
                        color: disconnectButton.down ? Qt.darker(Theme.palette.disconnected, 1.15) : Theme.palette.disconnected
                    }
                    contentItem: Text {
                        text: Language.text("Отключить", "Disconnect")
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                    onClicked: browser.viewModel.disconnect()
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.palette.border
            }
        }

        Row {
            width: parent.width
            height: parent.height - header.height

            FileBrowserSidebar {
                objectName: "sidebar"
                width: 220
                height: parent.height
                locations: browser.viewModel.locations
                favorites: browser.viewModel.favoriteLocations
                unavailableFavoritePaths: browser.viewModel.unavailableFavoritePaths
                currentPath: browser.viewModel.currentPath
                onSelectLocation: path => browser.viewModel.openLocation(path)
                onRemoveFavorite: path => browser.viewModel.removeFavorite(path)
            }

            Item {
                id: content
                width: parent.width - 220 - (browser.isInspectorPresented ? inspector.width : 0)
                height: parent.height

                Column {
                    anchors.fill: parent

                    FileBrowserToolbar {
                        id: toolbar
                        width: parent.width
                        canNavigateUp: browser.canNavigateUp
                        hasSelection: browser.selectionCount > 0
                        hasSingleSelection: browser.selectionCount === 1
                        isInspectorPresented: browser.isInspectorPresented
                        onBack: browser.viewModel.navigateUp()
                        onRefresh: browser.viewModel.loadFiles()
                        onUpload: browser.upload()
                        onDownload: browser.download()
                        onNewFolder: browser.viewModel.beginNewFolder()
                        onToggleInspector: browser.isInspectorPresented = !browser.isInspectorPresented
                        onRename: browser.viewModel.renameSelection()
                        onDeleteSelection: browser.askToDelete()
                        searchText: browser.viewModel.searchText
                        isSearching: browser.viewModel.isSearching
                        onSearchEdited: text => browser.viewModel.searchText = text
                        onSearchCancelled: {
                            browser.viewModel.cancelSearch()
                            browser.focusList()
                        }
                        onSearchLeft: browser.focusList()
                    }

                    Rectangle {
                        id: pathBar
                        width: parent.width
                        height: 40 * browser.interfaceScale
                        color: Theme.palette.surfaceSecondary

                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 18 * browser.interfaceScale
                            spacing: 9
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "folder"
                                size: 12 * browser.interfaceScale
                            }
                            PathField {
                                id: pathField
                                anchors.verticalCenter: parent.verticalCenter
                                width: pathBar.width - summary.width - 36 * browser.interfaceScale - 30
                                height: pathBar.height
                                interfaceScale: browser.interfaceScale
                                path: browser.viewModel.currentPath
                                onSubmitted: text => browser.viewModel.goToPath(text)
                                onCancelled: browser.endPathEntry()
                            }
                        }
                        Row {
                            id: summary
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.right: parent.right
                            anchors.rightMargin: 18 * browser.interfaceScale
                            spacing: 9
                            Text {
                                objectName: "pathBarSummary"
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: browser.selectionCount === 0
                                      ? Language.text(fileList.count + " объектов", fileList.count + " items")
                                      : Language.text("Выбрано: ", "Selected: ") + browser.selectionCount
                                font.pixelSize: 11 * browser.interfaceScale
                                font.weight: browser.selectionCount > 0 ? Font.DemiBold : Font.Normal
                                color: Theme.palette.textSecondary
                            }
                            Spinner {
                                anchors.verticalCenter: parent.verticalCenter
                                visible: browser.selectionCount > 0 && browser.viewModel.isCalculatingSelectedSize
                                size: 11 * browser.interfaceScale
                            }
                            Text {
                                objectName: "pathBarTotalSize"
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                visible: browser.selectionCount > 0 && !browser.viewModel.isCalculatingSelectedSize
                                         && browser.viewModel.selectedTotalSize !== undefined
                                text: "•  " + Language.text("Общий объём: ", "Total size: ")
                                      + (visible ? Format.byteCount(browser.viewModel.selectedTotalSize) : "")
                                font.pixelSize: 11 * browser.interfaceScale
                                color: Theme.palette.textSecondary
                            }
                        }
                    }

                    Rectangle {
                        objectName: "pathEntryError"
                        width: parent.width
                        height: visible ? pathError.implicitHeight + 12 * browser.interfaceScale : 0
                        visible: browser.viewModel.pathEntryError !== undefined
                        color: Qt.rgba(Theme.palette.disconnected.r, Theme.palette.disconnected.g,
                                       Theme.palette.disconnected.b, 0.10)
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 18 * browser.interfaceScale
                            spacing: 9
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "exclamationmark.circle.fill"
                                tint: Theme.palette.disconnected
                                size: 12 * browser.interfaceScale
                            }
                            Text {
                                id: pathError
                                objectName: "pathEntryErrorText"
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                width: content.width - 60 * browser.interfaceScale
                                wrapMode: Text.Wrap
                                text: browser.viewModel.pathEntryError !== undefined ? browser.viewModel.pathEntryError : ""
                                font.pixelSize: 11 * browser.interfaceScale
                                color: Theme.palette.textPrimary
                            }
                        }
                    }

                    Item {
                        id: columnHeader
                        width: parent.width
                        height: 34 * browser.interfaceScale

                        Row {
                            x: (8 + 12) * browser.interfaceScale
                            width: parent.width - 40 * browser.interfaceScale - 11
                            height: parent.height
                            spacing: 12 * browser.interfaceScale
                            Item {
                                width: 28 * browser.interfaceScale
                                height: 1
                            }
                            SortColumnButton {
                                objectName: "sortByName"
                                width: parent.width - (28 + 100 + 180 + 36) * browser.interfaceScale
                                height: parent.height
                                interfaceScale: browser.interfaceScale
                                text: Language.text("Имя", "Name")
                                isSorted: browser.viewModel.sortField === "name"
                                ascending: browser.viewModel.sortAscending
                                onClicked: browser.viewModel.setSort("name")
                            }
                            SortColumnButton {
                                objectName: "sortBySize"
                                width: 100 * browser.interfaceScale
                                height: parent.height
                                alignRight: true
                                interfaceScale: browser.interfaceScale
                                text: Language.text("Размер", "Size")
                                isSorted: browser.viewModel.sortField === "size"
                                ascending: browser.viewModel.sortAscending
                                onClicked: browser.viewModel.setSort("size")
                            }
                            SortColumnButton {
                                objectName: "sortByModified"
                                width: 180 * browser.interfaceScale
                                height: parent.height
                                alignRight: true
                                interfaceScale: browser.interfaceScale
                                text: Language.text("Изменён", "Modified")
                                isSorted: browser.viewModel.sortField === "modified"
                                ascending: browser.viewModel.sortAscending
                                onClicked: browser.viewModel.setSort("modified")
                            }
                        }
                        Rectangle {
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.palette.border
                        }
                    }

                    FocusScope {
                        id: listArea
                        objectName: "fileListArea"
                        width: parent.width
                        height: content.height - y
                        focus: true
                        activeFocusOnTab: true

                        // Keys reach the list only while it has the keyboard: a text field of an
                        // alert keeps its own keys.
                        Keys.onPressed: event => {
                            const none = event.modifiers === Qt.NoModifier || event.modifiers === Qt.KeypadModifier
                            // Shift writes capital letters, which type-ahead matches too.
                            const typing = (event.modifiers & ~(Qt.ShiftModifier | Qt.KeypadModifier)) === 0
                            if (event.key === Qt.Key_Delete) {
                                browser.askToDelete()
                            } else if (event.key === Qt.Key_F2) {
                                browser.viewModel.renameSelection()
                            } else if (event.key === Qt.Key_Backspace || (event.key === Qt.Key_Up && event.modifiers & Qt.AltModifier)) {
                                browser.viewModel.navigateUp()
                            } else if (event.key === Qt.Key_A && (event.modifiers & Qt.ControlModifier)) {
                                browser.viewModel.selectAll()
                            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                if (fileList.currentIndex >= 0 && browser.selectionCount > 0)
                                    browser.viewModel.openAt(fileList.currentIndex)
                            } else if (event.key === Qt.Key_Down || event.key === Qt.Key_Up || event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                                browser.showSelectedRow(browser.viewModel.moveSelection(event.key, fileList.currentIndex, (event.modifiers & Qt.ShiftModifier) !== 0))
                            } else if (event.key === Qt.Key_Escape && none) {
                                // In the results a selection goes first, then the search.
                                if (browser.selectionCount === 0 && browser.viewModel.isSearchActive)
                                    browser.viewModel.cancelSearch()
                                else
                                    browser.viewModel.clearSelection()
                            } else if (typing && event.text.length === 1 && event.text.trim().length === 1) {
                                browser.showSelectedRow(browser.viewModel.typeAhead(event.text))
                            } else {
                                return
                            }
                            event.accepted = true
                        }

                        ListView {
                            id: fileList
                            objectName: "fileList"
                            anchors.fill: parent
                            anchors.bottomMargin: searchStatus.visible ? searchStatus.height : 0
                            anchors.topMargin: 8 * browser.interfaceScale
                            anchors.leftMargin: 8 * browser.interfaceScale
                            anchors.rightMargin: 8 * browser.interfaceScale
                            clip: true
                            spacing: 2
                            cacheBuffer: 0
                            reuseItems: true
                            boundsBehavior: Flickable.StopAtBounds
                            currentIndex: -1
                            highlightFollowsCurrentItem: false
                            model: browser.files
                            opacity: count > 0 ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 200 } }
                            ScrollBar.vertical: AppScrollBar {}

                            delegate: Item {
                                id: rowView
                                required property int index
                                required property string name
                                required property string path
                                required property bool isDirectory
                                required property var size
                                required property var modifiedAt
                                required property bool isSelected
                                required property var resultFolder
                                property bool dragStarted: false
                                property point pressPoint
                                // A delegate waiting in the list's pool for reuse is off screen.
                                property bool isPooled: false
                                // 1 % of the row showing counts as visible.
                                readonly property bool isOnScreen: !isPooled
                                    && Math.min(y + height, fileList.contentY + fileList.height)
                                       - Math.max(y, fileList.contentY) >= 0.01 * height

                                ListView.onPooled: isPooled = true
                                ListView.onReused: isPooled = false

                                objectName: "fileRow"
                                width: fileList.width - 12
                                height: rowDrawing.height

                                FileRowView {
                                    id: rowDrawing
                                    width: parent.width
                                    viewModel: browser.viewModel
                                    name: rowView.name
                                    path: rowView.path
                                    isDirectory: rowView.isDirectory
                                    size: rowView.size
                                    modifiedAt: rowView.modifiedAt
                                    isSelected: rowView.isSelected
                                    resultFolder: rowView.resultFolder
                                    isVisible: rowView.isOnScreen
                                    interfaceScale: browser.interfaceScale
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                                    onPressed: mouse => {
                                        listArea.forceActiveFocus()
                                        fileList.currentIndex = rowView.index
                                        rowView.dragStarted = false
                                        rowView.pressPoint = Qt.point(mouse.x, mouse.y)
                                        const extending = mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)
                                        if (mouse.button === Qt.RightButton) {
                                            if (!rowView.isSelected)
                                                browser.viewModel.selectAt(rowView.index, Qt.NoModifier)
                                            rowMenu.popup()
                                            return
                                        }
                                        // A plain press inside the selection keeps it, so that it can be dragged.
                                        if (!rowView.isSelected || extending)
                                            browser.viewModel.selectAt(rowView.index, mouse.modifiers)
                                    }
                                    onReleased: mouse => {
                                        if (mouse.button !== Qt.LeftButton || rowView.dragStarted)
                                            return
                                        const extending = mouse.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)
                                        if (rowView.isSelected && browser.selectionCount >= 2 && !extending)
                                            browser.viewModel.selectAt(rowView.index, mouse.modifiers)
                                    }
                                    onDoubleClicked: mouse => {
                                        if (mouse.button === Qt.LeftButton)
                                            browser.viewModel.openAt(rowView.index)
                                    }
                                    // One drag per press; it returns when the pointer is released.
                                    onPositionChanged: mouse => {
                                        if (rowView.dragStarted || !(mouse.buttons & Qt.LeftButton)
                                                || Math.abs(mouse.x - rowView.pressPoint.x) + Math.abs(mouse.y - rowView.pressPoint.y)
                                                   < Qt.styleHints.startDragDistance)
                                            return
                                        rowView.dragStarted = true
                                        dragSource.dragRow(rowView.index)
                                    }
                                }

                                Menu {
                                    id: rowMenu
                                    MenuItem {
                                        objectName: "menuDownload"
                                        text: Language.text("Скачать", "Download")
                                        onTriggered: if (browser.viewModel.showDownloadPanel) browser.viewModel.showDownloadPanel()
                                    }
                                    MenuItem {
                                        objectName: "menuFavorite"
                                        visible: rowView.isDirectory
                                        height: visible ? implicitHeight : 0
                                        text: browser.viewModel.isFavoriteAt(rowView.index)
                                              ? Language.text("Убрать из избранного", "Remove from Favorites")
                                              : Language.text("В избранное", "Add to Favorites")
                                        onTriggered: browser.viewModel.toggleFavorite(rowView.path)
                                    }
                                    MenuItem {
                                        objectName: "menuRename"
                                        text: Language.text("Переименовать", "Rename")
                                        enabled: !rowView.isSelected || browser.selectionCount === 1
                                        onTriggered: browser.viewModel.beginRenameAt(rowView.index)
                                    }
                                    MenuSeparator {}
                                    MenuItem {
                                        objectName: "menuDelete"
                                        text: Language.text("Удалить", "Delete")
                                        onTriggered: browser.askToDelete()
                                    }
                                }
                            }
                        }

                        Column {
                            objectName: "emptyFolder"
                            anchors.centerIn: parent
                            spacing: 10
                            opacity: fileList.count === 0 && !browser.viewModel.isLoading
                                     && (!browser.viewModel.isSearchActive || browser.viewModel.isSearchFinished) ? 1 : 0
                            visible: opacity > 0
                            Behavior on opacity { NumberAnimation { duration: 200 } }
                            SymbolIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                symbol: browser.viewModel.isSearchActive ? "magnifyingglass" : "folder"
                                size: 36 * browser.interfaceScale
                            }
                            Text {
                                objectName: "emptyFolderText"
                                textFormat: Text.PlainText
                                text: browser.viewModel.isSearchActive
                                      ? Language.text("Ничего не найдено", "Nothing found")
                                      : Language.text("В этой папке пока ничего нет", "This folder is empty")
                                font.pixelSize: 13 * browser.interfaceScale
                                color: Theme.palette.textSecondary
                            }
                        }

                        Rectangle {
                            id: searchStatus
                            objectName: "searchStatus"
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 28 * browser.interfaceScale
                            visible: browser.viewModel.isSearchActive && (fileList.count > 0 || browser.viewModel.isSearching)
                            color: Theme.palette.surfaceSecondary
                            Rectangle {
                                width: parent.width
                                height: 1
                                color: Theme.palette.border
                            }
                            Text {
                                objectName: "searchStatusText"
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                x: 18 * browser.interfaceScale
                                width: parent.width - 36 * browser.interfaceScale
                                elide: Text.ElideRight
                                readonly property string limit: browser.viewModel.searchResultLimit.toLocaleString(
                                    Qt.locale(Language.text("ru_RU", "en_US")), "f", 0)
                                text: browser.viewModel.isSearching
                                      ? Language.text("Поиск… найдено: " + fileList.count, "Searching… " + fileList.count + " found")
                                      : browser.viewModel.searchMoreExist
                                        ? Language.text("Показаны первые " + limit + " результатов; найдено больше — уточните запрос",
                                                        "Showing the first " + limit + " results; more exist — narrow the search")
                                        : Language.text("Найдено: " + fileList.count, fileList.count + " found")
                                font.pixelSize: 11 * browser.interfaceScale
                                color: Theme.palette.textSecondary
                            }
                        }

                        Rectangle {
                            objectName: "loadingIndicator"
                            visible: browser.viewModel.isLoading
                            anchors.centerIn: parent
                            width: 56
                            height: 56
                            radius: 10
                            color: Qt.rgba(Theme.palette.surface.r, Theme.palette.surface.g, Theme.palette.surface.b, 0.92)
                            border.width: 1
                            border.color: Theme.palette.border
                            Spinner {
                                anchors.centerIn: parent
                                size: 20
                            }
                        }
                    }
                }

                DropArea {
                    anchors.fill: parent
                    // Only files and folders of this computer can be copied: links dropped
                    // from a web browser are refused before they are dropped.
                    onEntered: drag => {
                        drag.accepted = drag.hasUrls && drag.urls.length > 0
                                        && drag.urls.every(url => String(url).startsWith("file:"))
                        browser.isDropTarget = drag.accepted
                    }
                    onExited: browser.isDropTarget = false
                    onDropped: drop => {
                        browser.isDropTarget = false
                        if (!drop.hasUrls || drop.urls.length === 0 || !browser.viewModel.upload)
                            return
                        browser.viewModel.upload(drop.urls)
                        drop.acceptProposedAction()
                    }
                }

                Rectangle {
                    objectName: "dropOverlay"
                    anchors.fill: parent
                    opacity: browser.isDropTarget ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                    color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.10)

                    DashedOutline {
                        anchors.fill: parent
                        anchors.margins: 8
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: dropLabel.implicitWidth + 40
                        height: dropLabel.implicitHeight + 28
                        radius: 12
                        color: Qt.rgba(Theme.palette.surface.r, Theme.palette.surface.g, Theme.palette.surface.b, 0.92)
                        Row {
                            id: dropLabel
                            anchors.centerIn: parent
                            spacing: 8
                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "square.and.arrow.down.fill"
                                size: 16
                                tint: Theme.palette.accent
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: Language.text("Отпустите файлы для загрузки", "Drop files to upload")
                                font.pixelSize: 13
                                font.weight: Font.Bold
                                color: Theme.palette.accent
                            }
                        }
                    }
                }
            }

            FileMetadataInspectorView {
                id: inspector
                objectName: "inspector"
                visible: browser.isInspectorPresented
                width: 286
                height: parent.height
                files: browser.viewModel.selectedFiles
                totalSize: browser.viewModel.selectedTotalSize
                isCalculatingSize: browser.viewModel.isCalculatingSelectedSize
                photoDetails: browser.viewModel.selectedPhotoDetails
                isLoadingPhotoDetails: browser.viewModel.isLoadingPhotoDetails
                photoPlace: browser.viewModel.selectedPhotoPlace
                isResolvingPhotoPlace: browser.viewModel.isResolvingPhotoPlace
                onOpenPreview: browser.viewModel.openSelectedPhotoPreview()
                onOpenMap: location => {
                    browser.viewModel.notePhotoMapOpened()
                    browser.photoMapRequested(location.latitude, location.longitude,
                                              files.length > 0 ? files[0].name : "",
                                              browser.viewModel.selectedPhotoPlace)
                }
            }
        }
    }

    // Where the folder's list was scrolled to when a search replaced it.
    property real folderContentY: 0
    readonly property bool isSearchActive: viewModel.isSearchActive
    onIsSearchActiveChanged: if (isSearchActive) folderContentY = fileList.contentY

    Connections {
        target: browser.viewModel
        function onPathEntryOpened() {
            browser.endPathEntry()
        }
        function onFolderRestored() {
            fileList.forceLayout()
            fileList.contentY = browser.folderContentY
        }
    }
    FileBrowserAlerts {
        browser: browser
        viewModel: browser.viewModel
    }
}
