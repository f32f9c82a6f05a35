// Shows the screen the route names, cross-fading between screens.
import QtQuick
import Pavrel
import Pavrel.Interface
import Pavrel.Connection as Connection

Item {
    id: content

    required property AppViewModel viewModel
    // The browser view while the route shows it, otherwise null.
    readonly property var browser: filesScreen.shown && filesScreen.item ? filesScreen.item.browser : null

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.windowBackground
    }

    RouteScreen {
        shown: content.viewModel.route === AppViewModel.CheckingIntegrity
        sourceComponent: AppIntegrityCheckingView {}
    }

    RouteScreen {
        shown: content.viewModel.route === AppViewModel.IntegrityFailure
        sourceComponent: AppIntegrityFailureView {
            diagnosticCode: content.viewModel.failureCode
        }
    }

    RouteScreen {
        shown: content.viewModel.route === AppViewModel.Connection
        sourceComponent: Connection.ConnectionView {
            viewModel: content.viewModel.connectionViewModel
        }
    }

    RouteScreen {
        id: filesScreen
        shown: content.viewModel.route === AppViewModel.Files
        // The list takes the keys as soon as the browser appears.
        onLoaded: item.focusList()
        sourceComponent: FilesScreen {
            viewModel: content.viewModel.fileBrowserViewModel
            sheetRouter: content.viewModel.sheetRouter
        }
    }

    StatisticsConsentAlert {
        connectionScreenShown: content.viewModel.route === AppViewModel.Connection
    }

    AppSheets {
        router: content.viewModel.sheetRouter
    }

    Component.onCompleted: content.viewModel.start()
}
