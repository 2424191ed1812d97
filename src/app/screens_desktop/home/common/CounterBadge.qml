import QtQuick
import QtQuick.Controls.Material
import Parlora

// A small filled badge holding a number or a short word, for the workspace's counters until
// the common badge control is in the build.
Control {
    id: badge

    property string text
    property color color: AppThemes.accent
    property color textColor: AppThemes.white

    leftPadding: AppThemes.badgeGap * 2
    rightPadding: AppThemes.badgeGap * 2
    topPadding: AppThemes.dividerWidth
    bottomPadding: AppThemes.dividerWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    contentItem: Label {
        text: badge.text
        color: badge.textColor
        font.pixelSize: AppThemes.workspaceCaptionSize
        horizontalAlignment: Text.AlignHCenter
    }

    background: Rectangle {
        radius: height / 2
        color: badge.color
    }
}
