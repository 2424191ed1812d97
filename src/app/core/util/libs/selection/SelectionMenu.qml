import QtQuick
import QtQuick.Controls
import Parlora

// The context menu over a list of selectable messages: copy what is selected, or select every
// message. Menus of the list's rows extend it with their own items.
Menu {
    id: root

    property SelectionTransformer selection: null

    // A menu's items take its width; the card sets it.
    background: PopupCard {
        implicitWidth: AppThemes.messageMenuWidth
    }

    MenuItem {
        objectName: "copyItem"
        text: LocaleKeys.copy
        Accessible.name: text
        visible: root.selection !== null
        height: visible ? implicitHeight : 0
        enabled: root.selection !== null && root.selection.hasSelection
        onTriggered: root.selection.copy()
    }
    MenuItem {
        objectName: "selectAllItem"
        text: LocaleKeys.selectAll
        Accessible.name: text
        visible: root.selection !== null
        height: visible ? implicitHeight : 0
        onTriggered: root.selection.selectAll()
    }
}
