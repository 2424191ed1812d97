import QtQuick
import QtQuick.Controls.Material
import Parlora

// An entry of the history filter's lists: a checkbox and a label cut with an ellipsis. A click
// on either reports `toggled`; the tick shows `ticked` (what the list holds), never its own.
CheckDelegate {
    id: entry

    property bool ticked: false

    signal toggled()

    width: AppThemes.filterListWidth
    checkState: ticked ? Qt.Checked : Qt.Unchecked
    nextCheckState: function() {
        return entry.checkState
    }
    font.pixelSize: AppThemes.workspaceSmallSize
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checked: ticked
    onClicked: toggled()
}
