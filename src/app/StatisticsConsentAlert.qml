// The one-time question about anonymous statistics, over the connection screen while the
// user has not answered. Only an answer closes it for good: closed any other way, it returns.
import QtQuick
import Pavrel
import Pavrel.Ui

AppAlert {
    id: alert

    property bool connectionScreenShown: false
    readonly property StatisticsConsentPrompt prompt: StatisticsConsentPrompt {
        connectionScreenShown: alert.connectionScreenShown
    }

    objectName: "statisticsConsentAlert"
    // Wide enough for the three Russian buttons on one row.
    width: 580
    title: Language.text("Помочь улучшить Pavrel?", "Help improve Pavrel?")
    message: Language.pair(HostTexts.pair(HostTexts.StatisticsConsentMessage))
    onDefaultAction: prompt.allow()
    onCancelAction: prompt.decline()
    onClosed: if (prompt.isDue) open()

    Connections {
        target: alert.prompt
        function onIsDueChanged() {
            if (!alert.prompt.isDue)
                alert.close()
            else if (!alert.visible)
                alert.open()
        }
    }
    Component.onCompleted: if (prompt.isDue) open()

    DialogButton {
        objectName: "allowStatisticsButton"
        isDefault: true
        text: Language.text("Разрешить", "Allow")
        onClicked: alert.prompt.allow()
    }
    DialogButton {
        objectName: "declineStatisticsButton"
        text: Language.text("Не отправлять", "Don\u2019t Send")
        onClicked: alert.prompt.decline()
    }
    DialogButton {
        objectName: "privacyPolicyButton"
        text: Language.text("Политика конфиденциальности", "Privacy Policy")
        onClicked: alert.prompt.openPrivacyPolicy()
    }
}
