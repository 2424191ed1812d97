pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Parlora

// The chats opened so far, with the way back to the table: a column beside the conversation
// (`vertical`) or a bar above it.
Item {
    id: selector

    required property DChatListController controller
    property bool vertical: false

    objectName: "chatSelector"
    implicitHeight: vertical ? 0 : AppThemes.pillHeight
    Accessible.role: Accessible.List
    Accessible.name: LocaleKeys.backToChats

    GridLayout {
        anchors.fill: parent
        flow: selector.vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
        rowSpacing: AppThemes.selectorSpacing
        columnSpacing: AppThemes.selectorSpacing

        PillButton {
            objectName: "backToChats"
            Layout.fillWidth: selector.vertical
            Layout.preferredWidth: selector.vertical ? -1 : AppThemes.pillHeight
            Layout.preferredHeight: AppThemes.pillHeight
            text: selector.vertical ? LocaleKeys.backToChats : ""
            icon.source: "qrc:/assets/icons/arrow_back.svg"
            Accessible.name: LocaleKeys.backToChats
            onClicked: selector.controller.closeChat("")
        }

        ListView {
            id: list

            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: selector.vertical ? ListView.Vertical : ListView.Horizontal
            spacing: AppThemes.selectorSpacing
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: selector.controller.openedChats
            delegate: ChatSelectorButton {
                width: selector.vertical ? list.width : implicitWidth
                vertical: selector.vertical
                controller: selector.controller
            }
        }
    }
}
