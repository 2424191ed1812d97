import QtQuick
import QtQuick.Controls.Material
import Parlora

// A toast card near the top-right corner: red for an error, green for a success, white text,
// the title with an optional subtitle below it. It slides in from the right, and a swipe to
// the side or upwards dismisses it early.
Pane {
    id: card

    required property OverlayFeedback feedback
    required property Item area

    readonly property real shownX: (area.width - width) * 0.98

    objectName: "toastCard"
    width: 300
    padding: 10
    x: feedback.toastVisible ? shownX : area.width + 16
    y: (area.height - height) * 0.05
    visible: feedback.toastVisible || slide.running

    // A plain card rather than the style's raised one: its shadow effect leaves the whole
    // background undrawn under the software renderer (machines without a GPU), and the white
    // texts vanished on a light page; its shadow layers also held about a megabyte of pixels
    // while no toast showed.
    background: Rectangle {
        radius: AppThemes.controlRadius
        color: card.feedback.toastError ? AppThemes.errorRed : AppThemes.saveGreen
    }

    Behavior on x {
        NumberAnimation {
            id: slide

            duration: 256
            easing.type: Easing.OutCubic
        }
    }

    transform: Translate {
        x: swipe.active ? swipe.translation.x : 0
        y: swipe.active ? Math.min(0, swipe.translation.y) : 0
    }

    DragHandler {
        id: swipe

        target: null
        onActiveChanged: {
            if (!active && (Math.abs(translation.x) > 40 || translation.y < -30))
                card.feedback.dismissToast()
        }
    }

    contentItem: Column {
        spacing: 8

        Label {
            objectName: "toastTitle"
            width: parent.width
            text: card.feedback.toastTitle
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "toastSubtitle"
            width: parent.width
            visible: card.feedback.toastHasSubtitle
            text: card.feedback.toastSubtitle
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
