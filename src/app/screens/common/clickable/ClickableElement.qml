import QtQuick
import Parlora

// A box with rounded corners around its content that reports taps, releases and the pointer
// entering and leaving. While disabled it ignores taps but still reports the pointer.
Item {
    id: element

    property real padding: 0
    property color color: "transparent"
    property bool disabled: false
    // The colour while disabled (null: `color` then too).
    property var disabledColor: null
    property string accessibleName: ""
    readonly property bool hovered: hover.hovered
    readonly property color fillColor: disabled && disabledColor ? disabledColor : color
    default property alias content: holder.data

    // A release (with its position in the box) and then the tap it completes.
    signal tapUp(point position)
    signal tap()
    signal enter()
    signal exit()

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: {
        if (!disabled)
            tap()
    }

    Rectangle {
        objectName: "clickableBox"
        anchors.fill: parent
        radius: AppThemes.controlRadius
        color: element.fillColor
    }

    Item {
        id: holder

        anchors.fill: parent
        anchors.margins: element.padding
    }

    HoverHandler {
        id: hover

        cursorShape: element.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onHoveredChanged: hovered ? element.enter() : element.exit()
    }

    TapHandler {
        // The tap is this element's alone, not also of what lies beneath it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        enabled: !element.disabled
        onTapped: (eventPoint) => {
            element.tapUp(eventPoint.position)
            element.tap()
        }
    }
}
