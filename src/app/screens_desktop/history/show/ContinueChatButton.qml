import QtQuick
import Parlora

// The strip under an archived messenger chat's messages: one raised button that opens the
// chat again as a live one.
Item {
    id: strip

    signal clicked()

    implicitHeight: button.implicitHeight + 2 * AppThemes.continueStripPadding

    DButton {
        id: button

        objectName: "continueChat"
        anchors.centerIn: parent
        implicitHeight: AppThemes.pillHeight
        borderRadius: AppThemes.raisedButtonRadius
        color: AppThemes.raisedButtonBackground
        hoverColor: AppThemes.primary
        text: LocaleKeys.joinToChat
        onClicked: strip.clicked()

        contentItem: Row {
            spacing: AppThemes.continueStripPadding / 2

            Image {
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/assets/icons/dialog_connect_light.svg"
                sourceSize.width: AppThemes.continueIconSize
                sourceSize.height: AppThemes.continueIconSize
                Accessible.ignored: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: AppThemes.raisedButtonText
                font.pixelSize: AppThemes.captionFontSize
                Accessible.ignored: true
            }
        }
    }
}
