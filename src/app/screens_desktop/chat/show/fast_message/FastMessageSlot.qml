pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// Where the quick-replies panel lies over the bottom of the message area. The panel exists only
// while it is shown: its controller (and the application's Up, Down and Escape keys) go with it.
// (A Repeater, not a Loader: Qt 6.4's Loader refuses to build a bound component.)
Item {
    id: slot

    required property DChatShowController pane

    implicitHeight: 0

    Repeater {
        model: slot.pane.showFastMessages ? 1 : 0
        delegate: FastMessageWidget {
            anchors.left: slot.left
            anchors.right: slot.right
            anchors.bottom: slot.bottom
            pane: slot.pane
            controller: FastMessageControllers.open(slot.pane)
        }
    }
}
