import QtQuick
import QtQuick.Controls.Material
import Parlora

// Shown while a token is turned into a signed-in operator: the logo. When the service cannot
// be reached it also says so and offers to try again at once, to sign out and to quit; it
// tries again by itself meanwhile. That panel is built the first time it is needed: the
// splash is the first frame, and its controls and layouts would only delay it.
Page {
    id: page

    // Absent when the page is shown without a session controller (tests of the page alone).
    property StartupRetry startup: null
    readonly property bool noConnection: startup !== null && startup.noConnection

    objectName: "SplashPage"

    background: null

    Column {
        anchors.centerIn: parent
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            source: "qrc:/assets/images/parlora_logo.png"
            // Not kept in the shared picture cache after the page has gone.
            cache: false
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 220
        }

        Loader {
            id: noConnectionPanel

            anchors.horizontalCenter: parent.horizontalCenter
            active: page.noConnection
            visible: active

            Component.onCompleted: setSource("NoConnectionPanel.qml", {
                                                 "startup": page.startup
                                             })
        }
    }
}
