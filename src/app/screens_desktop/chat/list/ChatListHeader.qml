import QtQuick
import QtQuick.Controls.Material
import Parlora

// The tabs of my, other and lost chats, each with its counter; a tap on a tab, the active one
// too, shows that tab's table.
TabBar {
    id: header

    required property DChatListController controller

    objectName: "chatTabs"
    currentIndex: controller.activeTabIndex
    background: null
    Accessible.name: LocaleKeys.chats

    ChatTab {
        index: 0
        label: LocaleKeys.chatTypesMy
        counter: header.controller.myCount
        red: true
        controller: header.controller
    }

    ChatTab {
        index: 1
        label: LocaleKeys.chatTypesOthers
        counter: header.controller.othersCount
        red: false
        controller: header.controller
    }

    ChatTab {
        index: 2
        label: LocaleKeys.chatTypesMissed
        counter: header.controller.lostCount
        red: false
        controller: header.controller
    }
}
