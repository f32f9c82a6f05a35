// The main window: default and minimum sizes, the palette's background, the menu bar and the
// route's screen. While the window is focused, the menu's sheet commands reach its router;
// closing it quits the application, as the menu's Quit does.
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
        browser: content.browser
        // Above the layer of sheets and alerts (Qt's overlay, z 1000001), so that the commands
        // that are always enabled stay reachable while one is open, as a desktop menu bar does.
        z: 1000002
    }

    ContentView {
        id: content
        anchors.top: menuBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        viewModel: window.viewModel
    }
}
