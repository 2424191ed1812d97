import QtQuick
import QtQuick.Layouts
import Parlora

// The table, or the open chat with the selector of opened chats: a column at the left when
// the body is wider than the wide-layout width, else a bar above.
Item {
    id: body

    required property DChatListController controller
    readonly property bool wide: width > AppThemes.chatListWideWidth
    readonly property bool chatOpen: controller.openedChatKey !== ""

    GridLayout {
        anchors.fill: parent
        flow: body.wide ? GridLayout.LeftToRight : GridLayout.TopToBottom
        columnSpacing: AppThemes.selectorGap
        rowSpacing: AppThemes.selectorBottomGap

        ChatSelector {
            visible: body.chatOpen
            vertical: body.wide
            controller: body.controller
            Layout.fillHeight: body.wide
            Layout.fillWidth: !body.wide
            Layout.preferredWidth: body.wide ? AppThemes.selectorColumnWidth : -1
        }

        ChatTable {
            visible: !body.chatOpen
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: body.controller
        }

        ChatPane {
            visible: body.chatOpen
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: body.controller
        }
    }
}
