pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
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

        DButton {
            id: back

            objectName: "backToChats"
            Layout.fillWidth: selector.vertical
            Layout.preferredWidth: selector.vertical ? -1 : AppThemes.pillHeight
            Layout.preferredHeight: AppThemes.pillHeight
            leftPadding: selector.vertical ? AppThemes.selectorButtonPadding
                                           : (AppThemes.pillHeight - AppThemes.menuIconSize) / 2
            rightPadding: leftPadding
            text: selector.vertical ? LocaleKeys.backToChats : ""
            Accessible.name: LocaleKeys.backToChats
            onClicked: selector.controller.closeChat("")

            // The arrow alone in the bar, centred; the arrow and the words in the column.
            contentItem: Row {
                spacing: AppThemes.selectorButtonPadding

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/assets/icons/arrow_back.svg"
                    sourceSize.width: AppThemes.menuIconSize
                    sourceSize.height: AppThemes.menuIconSize
                    Accessible.ignored: true
                }

                Label {
                    visible: back.text !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: back.text
                    color: back.foreground
                    font.pixelSize: AppThemes.workspaceCaptionSize
                }
            }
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
