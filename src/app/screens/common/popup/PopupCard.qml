import QtQuick
import Parlora

// The card behind a menu, dialog or popup: white with a thin outline. The style's own card
// draws itself through a shadow effect that the software renderer (chosen where there is no
// GPU) cannot draw, and then shows nothing at all; an outline shows on every renderer.
Rectangle {
    radius: AppThemes.controlRadius
    color: AppThemes.white
    border.width: AppThemes.dividerWidth
    border.color: AppThemes.divider
}
