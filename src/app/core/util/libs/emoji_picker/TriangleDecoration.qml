import QtQuick
import Parlora

// The mark in a cell's bottom-right corner that says the emoji comes in skin tones: a right
// triangle with legs of `AppThemes.emojiToneMark`, cut from a square turned on its corner.
Item {
    id: root

    property color color: AppThemes.grey

    width: AppThemes.emojiToneMark
    height: AppThemes.emojiToneMark
    clip: true

    Rectangle {
        readonly property real side: root.width * Math.SQRT2
        width: side
        height: side
        x: root.width - side / 2
        y: root.height - side / 2
        rotation: 45
        antialiasing: true
        color: root.color
    }
}
