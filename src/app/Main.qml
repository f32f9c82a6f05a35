// The main window: default and minimum sizes, the palette's background, the menu bar and the
// route's screen. While the window is focused, the menu's sheet commands reach its router.
import QtQuick
import Pavrel
import QtQuick.Window
import Pavrel.Interface

Window {
    id: window

    required property AppViewModel viewModel

    width: 1120
    height: 720
    minimumWidth: 940
    minimumHeight: 620 + menuBar.height
    visible: true
    title: "Pavrel"
    color: Theme.palette.windowBackground

    onActiveChanged: {
        if (active)
            AppCommands.sheetRouter = viewModel.sheetRouter
        else if (AppCommands.sheetRouter === viewModel.sheetRouter)
            AppCommands.sheetRouter = null
    }

    AppMenuBar {
        id: menuBar
        width: parent.width
    }

    ContentView {
        anchors.top: menuBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        viewModel: window.viewModel
    }
}
