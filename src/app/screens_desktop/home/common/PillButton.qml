import QtQuick
import QtQuick.Controls.Material
import Parlora

// A pill-shaped button: dark while selected, accent under the pointer, light otherwise, for
// the selector of opened chats until the common button control is in the build.
AbstractButton {
    id: pill

    property bool selected: false
    readonly property color foreground: selected || hovered ? AppThemes.white : AppThemes.text

    implicitHeight: AppThemes.pillHeight
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: AppThemes.selectorButtonPadding
    rightPadding: AppThemes.selectorButtonPadding
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        radius: height / 2
        color: pill.selected ? AppThemes.primary : pill.hovered ? AppThemes.accent
                                                                 : AppThemes.white
    }

    contentItem: Row {
        spacing: AppThemes.selectorButtonPadding

        Image {
            visible: status !== Image.Null
            anchors.verticalCenter: parent.verticalCenter
            source: pill.icon.source
            sourceSize.width: AppThemes.menuIconSize
            sourceSize.height: AppThemes.menuIconSize
        }

        Label {
            visible: pill.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: pill.foreground
            font.pixelSize: AppThemes.workspaceCaptionSize
        }
    }
}
