pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The signed-in operator's own block: avatar with the online dot, and while open the name,
// the e-mail and the menu button. A click anywhere opens the own menu above the block.
ItemDelegate {
    id: block

    required property SidebarController controller

    // Opens the own menu with its bottom on the block's top and its left on the block's left.
    function openMenu() {
        const corner = block.mapToItem(null, 0, 0)
        ContextMenus.show(block, ownMenu, corner, Qt.point(0, 0), "top-left", true)
    }

    objectName: "userWidget"
    visible: controller.hasUser
    hoverEnabled: true
    implicitHeight: AppThemes.menuEntryHeight + AppThemes.sidebarPadding
    Accessible.role: Accessible.Button
    Accessible.name: controller.userName
    onClicked: block.openMenu()

    background: null

    contentItem: RowLayout {
        spacing: AppThemes.sidebarPadding

        Avatar {
            Layout.leftMargin: block.controller.opened ? AppThemes.sidebarPadding : 0
            Layout.alignment: block.controller.opened ? Qt.AlignLeft : Qt.AlignHCenter
            photo: block.controller.userPhoto
            radius: AppThemes.ownAvatarRadius
            online: block.controller.userOnline
        }

        ColumnLayout {
            visible: block.controller.opened
            Layout.fillWidth: true
            spacing: 0

            Label {
                Layout.fillWidth: true
                text: block.controller.userName
                color: AppThemes.sidebarText
                elide: Text.ElideRight
                font.pixelSize: AppThemes.workspaceSmallSize
            }

            Label {
                Layout.fillWidth: true
                text: block.controller.userEmail
                color: AppThemes.sidebarTextDim
                elide: Text.ElideRight
                font.pixelSize: AppThemes.workspaceCaptionSize
            }
        }

        ToolButton {
            objectName: "userMenuButton"
            visible: block.controller.opened
            icon.source: "qrc:/assets/icons/dots.svg"
            icon.color: AppThemes.sidebarText
            Accessible.name: "Status menu"
            onClicked: block.openMenu()
        }
    }

    Component {
        id: ownMenu

        UserMenu {
            controller: block.controller
        }
    }
}
