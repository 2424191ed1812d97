import QtQuick
import QtQuick.Controls.Material

// The grey spinning activity indicator, centred in the space it is given; list pages show it
// while they load.
Item {
    objectName: "loadingIndicator"
    implicitWidth: 32
    implicitHeight: 32

    BusyIndicator {
        anchors.centerIn: parent
        width: 32
        height: 32
        padding: 0
        running: parent.visible
        Material.accent: "#8A8A8F"
    }
}
