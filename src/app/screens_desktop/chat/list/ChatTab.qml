import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One tab of the chat list: its label and, from 1 on, its counter on a badge.
TabButton {
    id: tab

    required property int index
    required property string label
    required property int counter
    required property bool red
    required property DChatListController controller

    objectName: "chatTab" + index
    width: implicitWidth
    Accessible.role: Accessible.PageTab
    Accessible.name: counter >= 1 ? label + " " + counter : label
    onClicked: controller.setActiveTabIndex(index)

    contentItem: RowLayout {
        spacing: AppThemes.tabBadgeGap

        Label {
            text: tab.label
            color: tab.checked ? AppThemes.accent : AppThemes.tabLabel
            font.pixelSize: AppThemes.workspaceBodySize
        }

        BadgeCustom {
            objectName: "tabBadge"
            visible: tab.counter >= 1
            text: tab.counter.toString()
            color: tab.red ? AppThemes.errorRed : AppThemes.primary
        }
    }
}
