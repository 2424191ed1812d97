import QtQuick
import QtQuick.Controls
import Parlora

// A small square action of the chat info panel with a white icon and a tooltip; a disabled
// one takes its disabled colour and ignores taps.
ToolButton {
    id: button

    property string tooltip: ""
    property color color: AppThemes.primary
    property color disabledColor: AppThemes.darkNavyDisabled
    property color iconColor: AppThemes.white

    implicitWidth: AppThemes.infoButtonWidth
    implicitHeight: AppThemes.infoButtonHeight
    padding: 0
    icon.color: iconColor
    icon.width: AppThemes.infoIconSize
    icon.height: AppThemes.infoIconSize
    hoverEnabled: true
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    Accessible.name: tooltip

    background: Rectangle {
        radius: AppThemes.controlRadius
        color: button.enabled ? button.color : button.disabledColor
    }
}
