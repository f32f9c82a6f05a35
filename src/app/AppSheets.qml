// The window's sheets: the one the router names, created when it opens and gone once it has
// closed, and the update dialog whenever the release check asks.
import QtQuick
import QtQuick.Window
import Pavrel.Settings as Settings

Item {
    id: sheets

    required property var router

    component SheetLoader: Loader {
        required property string sheet
        active: sheets.router.active === sheet
        onLoaded: {
            item.closed.connect(() => {
                if (sheets.router.active === sheet)
                    sheets.router.dismiss()
            })
            item.open()
        }
    }

    SheetLoader {
        sheet: "settings"
        sourceComponent: Settings.SettingsView {}
    }
    SheetLoader {
        sheet: "about"
        sourceComponent: Settings.AboutView {}
    }

    Settings.UpdateDialogView {}

    // An automatic check answers whenever it answers: its dialog must not wait unseen behind
    // other windows.
    Connections {
        target: Settings.UpdateDialogModel
        function onPresentedChanged() {
            const window = sheets.Window.window
            if (!window || !Settings.UpdateDialogModel.isPresented)
                return
            if (window.visibility === Window.Minimized)
                window.showNormal()
            window.raise()
            window.requestActivate()
        }
    }
}
