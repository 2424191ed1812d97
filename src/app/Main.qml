import QtQuick
import QtQuick.Controls.Material
import Parlora

// The root view: shows the current route of the navigator, replacing everything on each
// top-level navigation, in the light theme.
Item {
    id: root

    Material.theme: Material.Light
    Material.primary: AppThemes.primary
    Material.accent: AppThemes.accent
    Material.background: AppThemes.pageBackground
    Material.foreground: AppThemes.text

    function showCurrentRoute() {
        if (Navigator.routePattern === "")
            return
        stack.replace(null, Navigator.page, Navigator.pageProperties,
                      Navigator.animated ? StackView.Transition : StackView.Immediate)
    }

    Rectangle {
        anchors.fill: parent
        color: AppThemes.pageBackground
    }

    StackView {
        id: stack

        objectName: "rootStack"
        anchors.fill: parent
        replaceEnter: Transition {
            NumberAnimation {
                property: "opacity"
                from: 0
                to: 1
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }
        replaceExit: Transition {
            PauseAnimation {
                duration: 250
            }
        }
    }

    Connections {
        function onRouteChanged() {
            root.showCurrentRoute()
        }

        target: Navigator
    }

    // The application's way out, kept reachable when no tray icon carries a quit item.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: MyApp.quit()
    }

    ToolButton {
        objectName: "quitButton"
        Accessible.name: LocaleKeys.quit
        visible: !MyApp.trayAvailable
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: AppThemes.quitButtonSize
        height: AppThemes.quitButtonSize
        padding: 0
        icon.source: "qrc:/assets/icons/quit.svg"
        icon.color: AppThemes.grey
        ToolTip.text: LocaleKeys.quit
        ToolTip.visible: hovered
        onClicked: MyApp.quit()
    }

    // A save-as download in progress (exports of the history and the leads).
    DownloadProgress {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        z: 999
    }

    // Above every page, so toasts stay when the page below changes.
    FeedbackOverlay {
        anchors.fill: parent
        z: 1000
    }

    Component.onCompleted: showCurrentRoute()
}
