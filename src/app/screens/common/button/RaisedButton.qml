import QtQuick
import Parlora

// A raised action button: white text, and an optional icon before it, on the accent colour.
// Drawn with plain shapes, so it shows on the software renderer too (the style's raised button
// draws its shadow through an effect that renderer cannot draw, and then draws nothing).
DButton {
    id: button

    // An icon drawn white on the button; none when empty.
    property url iconSource

    implicitHeight: AppThemes.pillHeight
    borderRadius: AppThemes.raisedButtonRadius
    color: AppThemes.raisedButtonBackground
    hoverColor: AppThemes.primary
    // Paler while it cannot be pressed (a send on its way).
    opacity: enabled ? 1 : 0.5

    contentItem: Row {
        spacing: AppThemes.raisedButtonIconGap

        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.iconSource != ""
            source: button.iconSource
            sourceSize.width: AppThemes.raisedButtonIconSize
            sourceSize.height: AppThemes.raisedButtonIconSize
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: AppThemes.raisedButtonText
            font.pixelSize: AppThemes.captionFontSize
            Accessible.ignored: true
        }
    }
}
