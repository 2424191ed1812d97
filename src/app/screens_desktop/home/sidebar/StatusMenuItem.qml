import QtQuick
import QtQuick.Controls.Material
import Parlora

// A line of the own menu: a round status mark, ringed green for the operator's current
// status, and the status's name.
ItemDelegate {
    id: statusItem

    property bool current

    // Checkable only so that screen readers say which status is the current one.
    checkable: true
    checked: current
    Accessible.role: Accessible.MenuItem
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
            anchors.verticalCenter: parent.verticalCenter
            text: statusItem.text
            color: AppThemes.sidebarText
        }
    }
}
