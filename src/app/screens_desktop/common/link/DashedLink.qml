pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Parlora

// A blue text with a dashed blue underline and the pointer cursor, as the lists' export link
// and the history filter's links read. A click reports `clicked` with the click's position in
// the link and in the window.
Item {
    id: link

    property string text

    signal clicked(point local, point scene)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + AppThemes.dashGap
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: link.clicked(Qt.point(0, 0), link.mapToItem(null, 0, 0))

    Label {
        id: label

        text: link.text
        color: AppThemes.accent
        font.pixelSize: AppThemes.workspaceBodySize
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        spacing: AppThemes.dashGap
        clip: true
        width: link.width

        Repeater {
            model: Math.ceil(link.width / (AppThemes.dashLength + AppThemes.dashGap))

            Rectangle {
                width: AppThemes.dashLength
                height: AppThemes.hairline
                color: AppThemes.accent
            }
        }
    }

    TapHandler {
        onTapped: (point) => link.clicked(point.position, point.scenePosition)
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
