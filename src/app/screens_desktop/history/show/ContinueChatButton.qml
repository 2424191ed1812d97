import QtQuick
import Parlora

// The strip under an archived messenger chat's messages: one raised button that opens the
// chat again as a live one.
Item {
    id: strip

    signal clicked()

    implicitHeight: button.implicitHeight + 2 * AppThemes.continueStripPadding

    RaisedButton {
        id: button

        objectName: "continueChat"
        anchors.centerIn: parent
        iconSource: "qrc:/assets/icons/dialog_connect_light.svg"
        text: LocaleKeys.joinToChat
        onClicked: strip.clicked()
    }
}
