import QtQuick
import Parlora

// An address from outside (the visitor's page, the referrer, a messenger page) after its
// label; a click opens it as it is, when it is a web, mail or phone address.
Text {
    id: link

    property string label: ""
    property string address: ""
    property string shown: address

    text: label + shown
    wrapMode: Text.WrapAnywhere
    font.pixelSize: AppThemes.workspaceSmallSize
    font.underline: true
    color: AppThemes.accent
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: UrlLauncher.openText(link.address)

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: UrlLauncher.openText(link.address)
    }
}
