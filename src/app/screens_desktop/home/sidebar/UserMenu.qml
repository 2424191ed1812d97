import QtQuick
import QtQuick.Controls.Material
import Parlora

// The own menu: go online, go offline (the green ring marks the current status), sign out.
Menu {
    id: menu

    required property SidebarController controller

    objectName: "userMenu"
    width: AppThemes.ownMenuWidth
    Material.theme: Material.Dark
    Material.background: AppThemes.sidebarBackground

    StatusMenuItem {
        objectName: "goOnline"
        text: LocaleKeys.online
        current: menu.controller.userOnline
        onTriggered: menu.controller.setOnline(true)
    }

    StatusMenuItem {
        objectName: "goOffline"
        text: LocaleKeys.offline
        current: !menu.controller.userOnline
        onTriggered: menu.controller.setOnline(false)
    }

    MenuSeparator {}

    MenuItem {
        objectName: "logout"
        text: LocaleKeys.logout
        icon.source: "qrc:/assets/icons/logout.svg"
        Accessible.name: text
        onTriggered: menu.controller.logout()
    }
}
