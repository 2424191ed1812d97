import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Parlora

// The modal loader: a spinner over a dimmed window that stays until every loader opened
// through the feedback is closed. Clicks and keys outside do not close it.
Popup {
    id: dialog

    required property OverlayFeedback feedback

    objectName: "screenLoader"
    visible: feedback.loaderOpen
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    padding: 0
    background: null

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: 300
        }
    }

    contentItem: LoadingIndicator {
        implicitWidth: 64
        implicitHeight: 64
    }
}
