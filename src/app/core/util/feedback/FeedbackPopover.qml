import QtQuick
import QtQuick.Controls.Material
import Parlora

// A small dark card beside a point, above it where it fits, else below it.
Rectangle {
    id: popover

    required property OverlayFeedback feedback
    required property Item area

    readonly property point anchor: feedback.popoverPosition

    objectName: "popover"
    width: label.implicitWidth + 16
    height: label.implicitHeight + 8
    x: Math.max(4, Math.min(anchor.x - width / 2, area.width - width - 4))
    y: anchor.y - height - 8 >= 0 ? anchor.y - height - 8 : anchor.y + 16
    radius: 4
    color: Qt.rgba(0, 0, 0, 0.45)
    opacity: feedback.popoverVisible ? 1 : 0
    visible: opacity > 0

    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Label {
        id: label

        anchors.centerIn: parent
        text: popover.feedback.popoverText
        color: "white"
        font.pixelSize: 14
    }
}
