import QtQuick
import QtQuick.Controls.Material
import Parlora

Rectangle {
    id: root

    color: "#ECEFF4"

    Label {
        anchors.centerIn: parent
        text: "Parlora"
        color: "#24263F"
        font.pixelSize: 20
    }

    // Above every page, so toasts stay when the page below changes.
    FeedbackOverlay {
        anchors.fill: parent
        z: 1000
    }
}
