pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// Where the quick-replies panel lies over the bottom of the message area. The panel exists only
// while it is shown: its controller (and the application's Up, Down and Escape keys) go with it.
Loader {
    id: slot

    required property DChatShowController pane

    active: pane.showFastMessages
    sourceComponent: FastMessageWidget {
        pane: slot.pane
        controller: FastMessageControllers.open(slot.pane)
    }
}
