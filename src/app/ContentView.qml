// Shows the screen the route names, cross-fading between screens.
import QtQuick
import Pavrel.Connection as Connection
import Pavrel.Browser as Browser

Item {
    id: content

    required property var viewModel

    Rectangle {
        anchors.fill: parent
        color: Theme.palette.windowBackground
    }

    RouteScreen {
        shown: content.viewModel.route === "checkingIntegrity"
        sourceComponent: AppIntegrityCheckingView {}
    }

    RouteScreen {
        shown: content.viewModel.route === "integrityFailure"
        sourceComponent: AppIntegrityFailureView {
            diagnosticCode: content.viewModel.failureCode
        }
    }

    RouteScreen {
        shown: content.viewModel.route === "connection"
        sourceComponent: Connection.ConnectionView {
            viewModel: content.viewModel.connectionViewModel
        }
    }

    RouteScreen {
        id: filesScreen
        shown: content.viewModel.route === "files"
        // The list takes the keys as soon as the browser appears.
        onLoaded: item.focusList()
        sourceComponent: Browser.FileBrowserView {
            viewModel: content.viewModel.fileBrowserViewModel
        }
    }

    Component.onCompleted: viewModel.start()
}
