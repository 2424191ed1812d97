import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One opened chat in the selector: the visitor, the unread badge and a close icon. A chat or
// visitor the store does not hold (yet) shows nothing.
DButton {
    id: button

    required property string chatKey
    required selected
    required property bool shown
    required property string visitorName
    required property string visitorPhoto
    required property bool visitorOnline
    required property string visitorChannel
    required property string unreadBadge
    required property DChatListController controller
    property bool vertical: false

    objectName: "openedChat_" + chatKey
    visible: shown
    height: AppThemes.pillHeight
    implicitWidth: shown ? implicitContentWidth + leftPadding + rightPadding : 0
    leftPadding: AppThemes.selectorButtonPadding
    rightPadding: AppThemes.selectorButtonPadding
    Accessible.name: visitorName + (unreadBadge !== "" ? " " + unreadBadge : "")
    onClicked: controller.openChat(chatKey, false)

    contentItem: RowLayout {
        spacing: AppThemes.selectorButtonPadding

        Avatar {
            photo: button.visitorPhoto
            radius: AppThemes.selectorAvatarRadius
            online: button.visitorOnline
            channel: button.visitorChannel
        }

        Label {
            Layout.fillWidth: button.vertical
            Layout.minimumWidth: AppThemes.selectorNameMinWidth
            Layout.maximumWidth: button.vertical ? -1 : AppThemes.selectorNameMaxWidth
            text: button.visitorName
            color: button.foreground
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: AppThemes.workspaceCaptionSize
        }

        BadgeCustom {
            visible: button.unreadBadge !== ""
            text: button.unreadBadge
            color: AppThemes.errorRed
        }

        ToolButton {
            objectName: "closeChat_" + button.chatKey
            Layout.preferredWidth: AppThemes.pillHeight
            Layout.preferredHeight: AppThemes.pillHeight
            icon.source: "qrc:/assets/icons/close_small.svg"
            icon.color: button.foreground
            icon.width: AppThemes.menuIconSize
            icon.height: AppThemes.menuIconSize
            Accessible.name: LocaleKeys.closeChat + " " + button.visitorName
            onClicked: button.controller.closeChat(button.chatKey)
        }
    }
}
