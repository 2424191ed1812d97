import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The bar over the bottom of the message area while an own message is edited: what is being
// edited, on one line, and a button that cancels the edit.
Rectangle {
    id: root

    required property DChatShowController controller

    implicitHeight: row.implicitHeight + 2 * AppThemes.bubblePadding
    color: AppThemes.white

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppThemes.divider
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: AppThemes.bubblePadding
        spacing: AppThemes.bubblePadding

        Image {
            source: "qrc:/assets/icons/edit_message.svg"
            sourceSize.width: AppThemes.composerButtonSize * 0.6
            sourceSize.height: AppThemes.composerButtonSize * 0.6
        }
        Rectangle {
            Layout.preferredWidth: 2
            Layout.fillHeight: true
            color: AppThemes.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Text {
                text: LocaleKeys.editMessage
                color: AppThemes.accent
                font.pixelSize: AppThemes.messageSmallSize
            }
            Text {
                Layout.fillWidth: true
                text: root.controller.editMessageText.replace(/\r?\n/g, " ")
                elide: Text.ElideRight
                maximumLineCount: 1
                color: AppThemes.text
                Accessible.name: LocaleKeys.editMessage + ": " + text
            }
        }
        ToolButton {
            icon.source: "qrc:/assets/icons/dialog_close.svg"
            Accessible.name: LocaleKeys.cancel
            onClicked: root.controller.cancelEditMessage()
        }
    }
}
