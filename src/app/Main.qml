import QtQuick
import QtQuick.Controls.Material

Rectangle {
    id: root

    color: "#ECEFF4"

    Label {
        anchors.centerIn: parent
        text: "Parlora"
        color: "#24263F"
        font.pixelSize: 20
    }
}
