import QtQuick
import QtQuick.Layouts
import Parlora

// One block of the chat info panel: an icon on a small round badge, its content beside it.
RowLayout {
    id: row

    property string icon: ""
    default property alias content: holder.data

    spacing: AppThemes.bubblePadding

    Rectangle {
        Layout.alignment: Qt.AlignTop
        width: AppThemes.infoIconSize + AppThemes.messageGap * 2
        height: width
        radius: width / 2
        color: AppThemes.grey

        Image {
            anchors.centerIn: parent
            source: row.icon
            sourceSize.width: AppThemes.infoIconSize
            sourceSize.height: AppThemes.infoIconSize
        }
    }
    ColumnLayout {
        id: holder
        Layout.fillWidth: true
        spacing: 0
    }
}
