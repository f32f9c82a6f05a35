// The toolbar's search field: what is typed searches the folder shown and everything below
// it; Escape or the clear button ends the search, Return or Down hands the keys to the list.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

AppTextField {
    id: field

    property string searchText
    property bool isSearching: false
    signal edited(string text)
    signal cancelled
    signal toList

    function focusSearch() {
        forceActiveFocus()
        selectAll()
    }

    objectName: "searchField"
    implicitWidth: 220
    leftPadding: 28
    rightPadding: 26
    placeholderText: Language.text("Поиск", "Search")
    text: searchText
    onTextEdited: edited(text)
    // The search can end elsewhere (a folder opened from the results).
    onSearchTextChanged: if (text !== searchText) text = searchText
    Keys.onEscapePressed: cancelled()
    Keys.onReturnPressed: toList()
    Keys.onEnterPressed: toList()
    Keys.onDownPressed: toList()

    SymbolIcon {
        anchors.verticalCenter: parent.verticalCenter
        x: 9
        symbol: "magnifyingglass"
        size: 12
        tint: Theme.palette.textSecondary
        visible: !field.isSearching
    }
    Spinner {
        objectName: "searchSpinner"
        anchors.verticalCenter: parent.verticalCenter
        x: 9
        size: 12
        visible: field.isSearching
    }
    IconButton {
        objectName: "searchClearButton"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 4
        width: 22
        height: 22
        symbol: "xmark"
        size: 9
        tint: Theme.palette.textSecondary
        visible: field.text.length > 0
        onClicked: field.cancelled()
    }
}
