import QtQuick
import Parlora

// A round photo with, as asked, an online dot, a dimming veil or the channel's icon at the
// bottom right. The default photo shows until the photo has loaded and when it cannot be.
Item {
    id: avatar

    property real padding: 0
    property url photo
    property url defaultPhoto: ImagePaths.defaultPhoto
    property real radius: 20
    property bool online: false
    property bool dimmed: false
    // A channel code such as "telegram", or "" for none.
    property string channel: ""
    property string accessibleName: ""

    objectName: "avatar"
    implicitWidth: 2 * radius + 2 * padding
    implicitHeight: 2 * radius + 2 * padding
    Accessible.role: Accessible.Graphic
    Accessible.name: accessibleName

    Item {
        id: circle

        x: avatar.padding
        y: avatar.padding
        width: 2 * avatar.radius
        height: 2 * avatar.radius

        CachedImage {
            id: picture

            objectName: "avatarPicture"
            anchors.fill: parent
            circle: true
            source: avatar.photo
            fallback: avatar.defaultPhoto
        }

        Rectangle {
            objectName: "avatarOnlineDot"
            visible: avatar.online && avatar.channel === ""
            width: AppThemes.onlineDotSize
            height: AppThemes.onlineDotSize
            radius: width / 2
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: AppThemes.thinBorder
            anchors.rightMargin: AppThemes.thinBorder
            color: AppThemes.onlineDot
            border.width: AppThemes.thinBorder
            border.color: AppThemes.white
        }

        Rectangle {
            objectName: "avatarDimming"
            visible: avatar.dimmed
            anchors.fill: parent
            radius: width / 2
            color: AppThemes.white
            opacity: 0.5
        }

        SocialIconWidget {
            objectName: "avatarChannel"
            visible: avatar.channel !== ""
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            code: avatar.channel
            width: 0.8 * avatar.radius
            height: 0.8 * avatar.radius
            radius: 60
        }
    }
}
