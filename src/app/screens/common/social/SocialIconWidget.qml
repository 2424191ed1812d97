import QtQuick
import Parlora

// The icon of a messaging channel on its colour, with rounded corners. An empty code takes no
// room; a code without an icon leaves a transparent box.
Item {
    id: widget

    property string code: ""
    property real radius: 0
    readonly property var channel: SocialHelpers.icon(code)
    readonly property real cornerRadius: Math.min(radius, Math.min(width, height) / 2)

    objectName: "socialIcon"
    visible: code !== ""
    implicitWidth: code === "" ? 0 : 24
    implicitHeight: code === "" ? 0 : 24
    Accessible.role: Accessible.Graphic
    Accessible.name: SocialHelpers.socialName(code === "facebook" ? "fb" : code) || code

    Rectangle {
        id: box

        objectName: "socialIconBox"
        anchors.fill: parent
        radius: widget.cornerRadius
        color: widget.channel.color

        CachedImage {
            objectName: "socialIconImage"
            visible: widget.channel.known
            source: widget.channel.source
            anchors.fill: parent
            anchors.leftMargin: widget.channel.padded ? 0.2 * box.height : 0
            anchors.rightMargin: widget.channel.padded ? 0.2 * box.height : 0
            anchors.topMargin: widget.channel.padded ? 0.2 * box.width : 0
            anchors.bottomMargin: widget.channel.padded ? 0.2 * box.width : 0
            cornerRadius: widget.channel.clipped ? widget.cornerRadius : 0
        }
    }
}
