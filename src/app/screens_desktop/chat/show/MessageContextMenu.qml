import QtQuick
import QtQuick.Controls
import Parlora

// The context menu of a message: Copy and Select all over the messages' selection, and, for
// an own text message that may be edited, editing.
SelectionMenu {
    id: root

    property bool canEdit: false
    signal editChosen()

    MenuItem {
        text: LocaleKeys.edit
        Accessible.name: LocaleKeys.edit
        visible: root.canEdit
        height: visible ? implicitHeight : 0
        onTriggered: root.editChosen()
    }
}
