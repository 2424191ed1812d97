pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Parlora

// Where the open chat's conversation goes: until the chat is in the store, a loading
// indicator; then the chat's title over its conversation. Each chat gets a view of its own
// (switching chats builds a new one over the chat's kept controller).
Rectangle {
    id: pane

    required property DChatListController controller

    objectName: "chatPane"
    color: AppThemes.white
    radius: AppThemes.chatTableRadius
    Accessible.role: Accessible.Pane
    Accessible.name: controller.openedChatLoaded ? controller.openedChatTitle : "Loading"

    // Changes only when another chat is shown (the chat's record changes often and must not
    // rebuild its conversation).
    readonly property string shownChatKey: controller.openedChatLoaded ? controller.openedChatKey : ""

    LoadingIndicator {
        anchors.centerIn: parent
        visible: !pane.controller.openedChatLoaded
    }

    Label {
        id: title
        objectName: "chatPaneTitle"
        visible: pane.controller.openedChatLoaded
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: AppThemes.workspaceMargin
        text: pane.controller.openedChatTitle
        elide: Text.ElideRight
        font.pixelSize: AppThemes.paneTitleFontSize
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    // The conversation is loaded by its file name: its types (message list, composer, pickers,
    // dialogs) are loaded when the first chat is opened, not with the chat list.
    Repeater {
        model: pane.shownChatKey !== "" ? [pane.shownChatKey] : []
        delegate: Loader {
            required property string modelData
            x: 0
            y: title.y + title.height + AppThemes.workspaceMargin
            width: pane.width
            height: pane.height - y
            Component.onCompleted: setSource("DChatShowPage.qml", {
                "objectName": "chatShowPage",
                "controller": ChatShowControllers.forChat(pane.controller, modelData,
                                                          pane.controller.connectOperatorKey === modelData)
            })
        }
    }
}
