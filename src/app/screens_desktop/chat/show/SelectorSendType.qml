pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The send-mode card: Enter sends and Shift+Enter breaks the line, or Ctrl+Enter sends and
// Enter breaks the line.
Rectangle {
    id: root

    property string sendType: "enter"
    signal changed(string mode)

    implicitWidth: AppThemes.sendTypeCardWidth
    implicitHeight: Math.max(AppThemes.sendTypeCardHeight, column.implicitHeight + 2 * AppThemes.bubblePadding)
    radius: AppThemes.bubbleRadius
    color: AppThemes.white
    border.color: AppThemes.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: AppThemes.bubblePadding
        Text {
            text: "Настройки отправки"
            font.bold: true
            color: AppThemes.text
        }
        Repeater {
            model: [
                { mode: "enter", label: "Enter - Отправка сообщения \r\nShift+Enter - перенос строки" },
                { mode: "ctrl_enter", label: "Ctrl+Enter - Отправка сообщения \r\nEnter - перенос строки" }
            ]
            delegate: RadioButton {
                required property var modelData
                checked: root.sendType === modelData.mode
                text: modelData.label
                font.pixelSize: AppThemes.messageSmallSize
                Accessible.name: modelData.label
                onClicked: {
                    root.sendType = modelData.mode
                    root.changed(modelData.mode)
                }
            }
        }
    }
}
