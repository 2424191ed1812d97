import QtQuick
import QtQuick.Controls.Material

// Shown while a token is turned into a signed-in operator: the logo, nothing else.
Page {
    objectName: "SplashPage"

    background: null

    Image {
        anchors.centerIn: parent
        width: 220
        source: "qrc:/assets/images/parlora_logo.png"
        fillMode: Image.PreserveAspectFit
        sourceSize.width: 220
    }
}
