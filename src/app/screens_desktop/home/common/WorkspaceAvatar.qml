import QtQuick
import QtQuick.Controls.Material
import Parlora

// A round photo with the online dot, a dimming veil or the channel's first letter, for the
// workspace's rows until the common avatar control is in the build. A photo that cannot load
// shows the initial of `accessibleName` on a grey disc.
Item {
    id: avatar

    property string photo
    property real radius: 20
    property bool online: false
    property bool dimmed: false
    property string channel: ""
    property string accessibleName: ""

    implicitWidth: 2 * radius
    implicitHeight: 2 * radius
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName
    Accessible.ignored: accessibleName === ""

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: AppThemes.sidebarLightBadge

        Label {
            visible: picture.status !== Image.Ready
            anchors.centerIn: parent
            text: avatar.accessibleName.charAt(0).toUpperCase()
            color: AppThemes.grey
            font.pixelSize: avatar.radius
        }
    }

    Image {
        id: picture

        anchors.fill: parent
        visible: status === Image.Ready
        source: avatar.photo.startsWith("http") || avatar.photo.startsWith("qrc:") ? avatar.photo : ""
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }

    Rectangle {
        visible: avatar.dimmed
        anchors.fill: parent
        radius: width / 2
        color: AppThemes.white
        opacity: 0.5
    }

    Rectangle {
        visible: avatar.online && avatar.channel === ""
        anchors.top: parent.top
        anchors.right: parent.right
        width: AppThemes.counterDotSize + AppThemes.presenceBorder
        height: width
        radius: width / 2
        color: AppThemes.presenceDot
        border.width: AppThemes.presenceBorder
        border.color: AppThemes.white
    }

    Rectangle {
        visible: avatar.channel !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: 0.8 * avatar.radius
        height: width
        radius: width / 2
        color: AppThemes.accent

        Label {
            anchors.centerIn: parent
            text: avatar.channel.charAt(0).toUpperCase()
            color: AppThemes.white
            font.pixelSize: parent.width * 0.6
        }
    }
}
