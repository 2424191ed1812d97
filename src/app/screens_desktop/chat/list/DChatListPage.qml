import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The chat list section: the tab header with the counters, and under it the table of the
// active tab or, while a chat is open, its conversation with the selector of opened chats.
Page {
    id: page

    required property DChatListController controller
    property string chatKey
    property bool connectOperator: false

    objectName: "DChatListPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.chats

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin
        spacing: AppThemes.workspaceMargin

        ChatListHeader {
            Layout.fillWidth: true
            controller: page.controller
        }

        ChatListBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: page.controller
        }
    }

    // Opened once the page is complete, so the selector's rows are made by a ready page.
    Component.onCompleted: {
        if (chatKey !== "")
            Qt.callLater(controller.openChat, chatKey, connectOperator)
    }
}
