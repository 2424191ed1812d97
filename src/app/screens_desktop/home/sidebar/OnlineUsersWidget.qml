pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The operators panel of the open sidebar: "online N of M" with a fold arrow, and while
// unfolded the operators online, a divider, and the operators offline.
ColumnLayout {
    id: panel

    required property SidebarController controller
    property real maximumHeight

    spacing: 0

    ItemDelegate {
        id: header

        objectName: "operatorsHeader"
        Layout.fillWidth: true
        hoverEnabled: true
        text: LocaleKeys.online + " " + panel.controller.onlineOperators.count + " "
              + LocaleKeys.of + " "
              + (panel.controller.onlineOperators.count + panel.controller.offlineOperators.count)
        Accessible.role: Accessible.Button
        Accessible.name: text
        onClicked: panel.controller.toggleUsers()

        contentItem: RowLayout {
            Label {
                Layout.fillWidth: true
                text: header.text
                color: AppThemes.sidebarTextDim
                font.pixelSize: AppThemes.workspaceSmallSize
                elide: Text.ElideRight
            }

            Image {
                source: panel.controller.showUsers ? "qrc:/assets/icons/arrow_down.svg"
                                                   : "qrc:/assets/icons/arrow_up.svg"
                sourceSize.width: AppThemes.menuIconSize
                sourceSize.height: AppThemes.menuIconSize
            }
        }
    }

    ListView {
        objectName: "operatorList"
        visible: panel.controller.showUsers
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight,
                                         Math.max(0, panel.maximumHeight - AppThemes.menuEntryHeight))
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: panel.controller.onlineOperators
        delegate: OnlineUserWidget {
            width: ListView.view.width
        }
    }

    // Below the list rather than its footer: a footer with a delegate of its own inside this
    // bound component is not ready when the list builds it during the page's incubation.
    Column {
        visible: panel.controller.showUsers
        Layout.fillWidth: true

        Rectangle {
            visible: panel.controller.onlineOperators.count > 0
            width: parent.width
            height: AppThemes.dividerWidth
            color: AppThemes.sidebarTextDim
        }

        Repeater {
            model: panel.controller.offlineOperators

            OnlineUserWidget {
                width: parent.width
            }
        }
    }
}
