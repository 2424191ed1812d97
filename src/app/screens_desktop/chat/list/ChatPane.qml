import QtQuick
import QtQuick.Controls.Material
import Parlora

// Where the open chat's conversation goes: until the chat is in the store, a loading
// indicator; then the chat's title.
Rectangle {
    id: pane

    required property DChatListController controller

    objectName: "chatPane"
    color: AppThemes.white
    radius: AppThemes.chatTableRadius
    Accessible.role: Accessible.Pane
    Accessible.name: controller.openedChatLoaded ? controller.openedChatTitle : "Loading"

    LoadingIndicator {
        anchors.centerIn: parent
        visible: !pane.controller.openedChatLoaded
    }

    Label {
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
}
