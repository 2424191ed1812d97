import QtQuick
import QtQuick.Controls.Material
import Parlora

// Stands in until this screen is built: shows the route it was entered with.
Page {
    objectName: "SplashPage"

    background: null

    Label {
        anchors.centerIn: parent
        text: Navigator.currentRoute
        color: AppThemes.grey
    }
}
