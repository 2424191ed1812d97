import QtQuick
import QtQuick.Layouts
import Parlora

// The four sections with their counters; the entry of the section shown is active.
ColumnLayout {
    id: menu

    required property SidebarController controller
    required property DHomeController homeController

    spacing: 0

    MenuElement {
        Layout.fillWidth: true
        index: 0
        label: LocaleKeys.chats
        iconSource: "qrc:/assets/icons/menu_chats.svg"
        counter: menu.controller.chatsCounter
        counterRed: true
        opened: menu.controller.opened
        homeController: menu.homeController
    }

    MenuElement {
        Layout.fillWidth: true
        visible: menu.controller.showVisitorOnline
        index: 1
        label: LocaleKeys.visitorsOnline
        iconSource: "qrc:/assets/icons/menu_online_users.svg"
        counter: menu.controller.visitorsCounter
        counterRed: false
        opened: menu.controller.opened
        homeController: menu.homeController
    }

    MenuElement {
        Layout.fillWidth: true
        index: 2
        label: LocaleKeys.chatHistory
        iconSource: "qrc:/assets/icons/menu_history.svg"
        counter: 0
        counterRed: true
        opened: menu.controller.opened
        homeController: menu.homeController
    }

    MenuElement {
        Layout.fillWidth: true
        visible: menu.controller.showLeads
        index: 3
        label: LocaleKeys.leads
        iconSource: "qrc:/assets/icons/menu_leads.svg"
        counter: 0
        counterRed: true
        opened: menu.controller.opened
        homeController: menu.homeController
    }
}
