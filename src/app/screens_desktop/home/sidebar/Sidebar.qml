import QtQuick
import QtQuick.Layouts
import Parlora

// The dark bar at the left of the workspace: wide with texts while open, icons only while
// closed; nothing at all until the operator's own realtime record is known.
Rectangle {
    id: sidebar

    required property SidebarController controller
    required property DHomeController homeController

    objectName: "sidebar"
    visible: controller && controller.hasUser
    implicitWidth: !visible ? 0 : controller.opened ? AppThemes.sidebarOpenWidth
                                                    : AppThemes.sidebarClosedWidth
    color: AppThemes.sidebarBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Sidebar"

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: AppThemes.sidebarPadding
        anchors.bottomMargin: AppThemes.sidebarPadding
        spacing: AppThemes.sidebarPadding

        SidebarHeader {
            Layout.fillWidth: true
            controller: sidebar.controller
        }

        SidebarMenu {
            Layout.fillWidth: true
            controller: sidebar.controller
            homeController: sidebar.homeController
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            OnlineUsersWidget {
                visible: sidebar.controller.opened
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                maximumHeight: parent.height
                controller: sidebar.controller
            }
        }

        UserWidget {
            Layout.fillWidth: true
            controller: sidebar.controller
        }
    }
}
