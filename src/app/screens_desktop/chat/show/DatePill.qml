import QtQuick
import Parlora

// The sticky label of one day of the message list: "today", "yesterday" or the date.
Item {
    id: pill

    required property string section

    objectName: "datePill"
    width: parent ? parent.width : 0

    height: label.implicitHeight + 2 * AppThemes.bubblePadding
    Accessible.role: Accessible.StaticText
    Accessible.name: pill.section

    Rectangle {
        anchors.centerIn: parent
        width: label.implicitWidth + 2 * AppThemes.bubblePadding
        height: label.implicitHeight + AppThemes.bubblePadding
        radius: height / 2
        color: AppThemes.datePill

        Text {
            id: label
            anchors.centerIn: parent
            text: pill.section
            color: AppThemes.text
            font.pixelSize: AppThemes.messageSmallSize
        }
    }
}
