import QtQuick
import QtQuick.Controls.Material
import Parlora

// A small coloured button of the image viewer with a white icon and a tooltip.
ClickableElement {
    id: button

    property url icon
    property string tip

    width: AppThemes.viewerButtonWidth
    height: AppThemes.viewerButtonHeight
    padding: AppThemes.viewerButtonPadding
    accessibleName: tip

    Image {
        anchors.centerIn: parent
        height: AppThemes.viewerIconSize
        width: AppThemes.viewerIconSize
        sourceSize.width: AppThemes.viewerIconSize * Screen.devicePixelRatio
        sourceSize.height: AppThemes.viewerIconSize * Screen.devicePixelRatio
        source: button.icon
        fillMode: Image.PreserveAspectFit
    }

    ToolTip.visible: hovered
    ToolTip.text: tip
}
