import QtQuick
import QtQuick.Controls.Material
import Parlora

// One half of the sign-in form's two-field box: the upper field is rounded at the top, the
// lower one at the bottom; the focused field shows an accent border.
TextField {
    id: field

    property bool roundTop: true

    leftPadding: 14
    rightPadding: 14
    topPadding: 14
    bottomPadding: 14
    color: AppThemes.text
    placeholderTextColor: AppThemes.grey
    font.pixelSize: 15
    selectByMouse: true

    background: Item {
        implicitHeight: 48

        // A rounded box whose rounding on the joined side is covered by a square strip.
        Rectangle {
            anchors.fill: parent
            radius: AppThemes.inputRadius
            color: AppThemes.pageBackground
            border.width: 1
            border.color: field.activeFocus ? AppThemes.inputBorderFocused : AppThemes.inputBorder
        }
        Rectangle {
            x: 1
            width: parent.width - 2
            height: AppThemes.inputRadius + 1
            y: field.roundTop ? parent.height - height - 1 : 1
            color: AppThemes.pageBackground
        }
        Rectangle {
            width: parent.width
            height: 1
            y: field.roundTop ? parent.height - 1 : 0
            color: field.activeFocus ? AppThemes.inputBorderFocused : AppThemes.inputBorder
        }
        Rectangle {
            width: 1
            height: AppThemes.inputRadius + 1
            y: field.roundTop ? parent.height - height : 0
            color: field.activeFocus ? AppThemes.inputBorderFocused : AppThemes.inputBorder
        }
        Rectangle {
            x: parent.width - 1
            width: 1
            height: AppThemes.inputRadius + 1
            y: field.roundTop ? parent.height - height : 0
            color: field.activeFocus ? AppThemes.inputBorderFocused : AppThemes.inputBorder
        }
    }
}
