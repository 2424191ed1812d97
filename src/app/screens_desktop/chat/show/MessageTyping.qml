pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// Who is typing or sending a file in the chat, one line each, under the newest message.
Column {
    id: typing

    property var lines: []

    visible: lines.length > 0
    spacing: AppThemes.messageGap
    bottomPadding: visible ? AppThemes.messageGap : 0

    Repeater {
        model: typing.lines

        Row {
            id: line

            required property string modelData

            spacing: AppThemes.bubblePadding

            TypingDots {
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: line.modelData
                font.italic: true
                font.pixelSize: AppThemes.messageTypingSize
                color: AppThemes.grey
                Accessible.role: Accessible.StaticText
                Accessible.name: line.modelData
            }
        }
    }
}
