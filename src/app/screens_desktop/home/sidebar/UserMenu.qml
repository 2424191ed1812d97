import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The own menu's content, opened through ContextMenus: go online, go offline (the green ring
// marks the current status), sign out. Every choice closes the menu first.
Rectangle {
    id: card

    required property SidebarController controller
    // Set by the context menu that shows this content.
    property Popup menu

    function choose(action) {
        if (menu)
            menu.close()
        action()
    }

    objectName: "userMenu"
    width: AppThemes.ownMenuWidth
    implicitHeight: lines.implicitHeight + 2 * AppThemes.menuPadding
    radius: AppThemes.controlRadius
    color: AppThemes.sidebarBackground
    Accessible.role: Accessible.PopupMenu
    Accessible.name: card.controller.userName

    ColumnLayout {
        id: lines

        anchors.fill: parent
        anchors.margins: AppThemes.menuPadding
        spacing: 0

        StatusMenuItem {
            objectName: "goOnline"
            Layout.fillWidth: true
            text: LocaleKeys.online
            current: card.controller.userOnline
            onClicked: card.choose(() => card.controller.setOnline(true))
        }

        StatusMenuItem {
            objectName: "goOffline"
            Layout.fillWidth: true
            text: LocaleKeys.offline
            current: !card.controller.userOnline
            onClicked: card.choose(() => card.controller.setOnline(false))
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: AppThemes.badgeGap
            Layout.bottomMargin: AppThemes.badgeGap
            implicitHeight: AppThemes.dividerWidth
            color: AppThemes.sidebarTextDim
        }

        ItemDelegate {
            id: logout

            objectName: "logout"
            Layout.fillWidth: true
            text: LocaleKeys.logout
            Accessible.role: Accessible.MenuItem
            Accessible.name: text
            onClicked: card.choose(() => card.controller.logout())

            contentItem: Row {
                spacing: AppThemes.sidebarPadding

                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/assets/icons/logout.svg"
                    sourceSize.width: AppThemes.menuIconSize
                    sourceSize.height: AppThemes.menuIconSize
                    Accessible.ignored: true
                }

                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: logout.text
                    color: AppThemes.sidebarText
                }
            }
        }
    }
}
