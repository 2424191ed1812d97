import QtQuick
import QtQuick.Controls.Material
import Parlora

// A floating snackbar at the bottom of the window with the title above the message.
Pane {
    id: bar

    required property OverlayFeedback feedback
    required property Item area

    objectName: "snackBar"
    width: Math.min(area.width - 32, 600)
    x: (area.width - width) / 2
    y: area.height - height - 16
    padding: 14
    opacity: feedback.snackBarVisible ? 1 : 0
    visible: opacity > 0
    // No elevation: its shadow effect leaves the whole background undrawn under the software
    // renderer (machines without a GPU), and the white texts then vanish on a light page.
    Material.elevation: 0
    Material.background: "#323232"

    Behavior on opacity {
        NumberAnimation {
            duration: 200
        }
    }

    contentItem: Column {
        spacing: 4

        Label {
            width: parent.width
            text: bar.feedback.snackBarTitle
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }

        Label {
            width: parent.width
            text: bar.feedback.snackBarMessage
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
