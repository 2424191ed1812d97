import QtQuick
import QtQuick.Controls.Material
import Parlora

// A line of the own menu: a round status mark, ringed green for the operator's current
// status, and the status's name.
MenuItem {
    id: statusItem

    property bool current

    Accessible.name: text

    contentItem: Row {
        spacing: AppThemes.sidebarPadding

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: AppThemes.statusMarkSize
            height: AppThemes.statusMarkSize
            radius: width / 2
            color: "transparent"
            border.width: AppThemes.presenceBorder
            border.color: statusItem.current ? AppThemes.presenceDot : AppThemes.sidebarTextDim
        }

        Label {
            text: statusItem.text
            color: AppThemes.sidebarText
        }
    }
}
