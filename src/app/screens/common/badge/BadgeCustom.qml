import QtQuick
import QtQuick.Controls.Material
import Parlora

// A filled badge: white text (or `textColor`) on a rounded rectangle of `color`.
Control {
    id: badge

    property string text: ""
    property color color: AppThemes.accent
    property color textColor: AppThemes.white

    objectName: "badgeCustom"
    leftPadding: 10
    rightPadding: 10
    topPadding: 3
    bottomPadding: 5
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    contentItem: Label {
        text: badge.text
        color: badge.textColor
        font.pixelSize: AppThemes.badgeFontSize
    }

    background: Rectangle {
        radius: AppThemes.badgeRadius
        color: badge.color
    }
}
