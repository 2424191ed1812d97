import QtQuick
import QtQuick.Controls.Material
import Parlora

// The desktop's outlined badge: blue-grey text inside a thin blue-grey frame.
Label {
    objectName: "badgeOutlined"
    leftPadding: 3
    rightPadding: 3
    topPadding: 3
    bottomPadding: 2
    color: AppThemes.blueGrey
    font.pixelSize: AppThemes.outlinedBadgeFontSize
    Accessible.name: text

    background: Rectangle {
        radius: AppThemes.controlRadius
        color: "transparent"
        border.width: AppThemes.hairline
        border.color: AppThemes.blueGrey
    }
}
