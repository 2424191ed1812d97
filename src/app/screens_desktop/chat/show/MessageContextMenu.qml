import QtQuick
import QtQuick.Controls
import Parlora

// The context menu of an own text message that may be edited: Copy and Select all of the
// platform's text menu are the text control's own; this menu offers editing.
Menu {
    id: root
    signal editChosen()

    MenuItem {
        text: LocaleKeys.edit
        Accessible.name: LocaleKeys.edit
        onTriggered: root.editChosen()
    }
}
