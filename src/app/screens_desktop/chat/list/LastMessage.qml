import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The last-message cell of a chat row: the typing line or the last message, and at the right
// the counters (status, unread and message badges, waiting time).
RowLayout {
    id: cell

    property bool historyMode: false
    property bool activityShown: false
    property string activityText
    property string kind: "none"
    property string text
    property string senderPhoto
    property bool unreadByVisitor: false
    property string unreadBadge
    property int messagesBadge: 0
    property string waitingText
    property string statusText
    property bool statusLost: false
    readonly property bool iconKind: kind === "file" || kind === "image" || kind === "audio"

    spacing: AppThemes.chatRowPadding

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        // The typing line.
        RowLayout {
            visible: cell.activityShown
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: AppThemes.chatRowPadding

            TypingDots {}

            Label {
                Layout.fillWidth: true
                text: cell.activityText
                font.italic: true
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppThemes.workspaceSmallSize
            }
        }

        // The last message, in a light box when the visitor has not read the operator's message.
        Rectangle {
            visible: !cell.activityShown && cell.kind !== "none"
            anchors.left: parent.left
            width: Math.min(parent.width, message.implicitWidth + 2 * AppThemes.messageBoxPadding)
            height: message.implicitHeight + 2 * AppThemes.messageBoxPadding
            radius: AppThemes.messageBoxRadius
            color: cell.unreadByVisitor ? AppThemes.rowUnread : "transparent"

            RowLayout {
                id: message

                anchors.fill: parent
                anchors.margins: AppThemes.messageBoxPadding
                spacing: AppThemes.messageBoxPadding

                Avatar {
                    visible: cell.senderPhoto !== ""
                    Layout.alignment: Qt.AlignTop
                    photo: cell.senderPhoto
                    radius: AppThemes.senderAvatarRadius
                }

                Image {
                    visible: cell.iconKind
                    source: cell.iconKind ? "qrc:/assets/icons/message_" + cell.kind + ".svg" : ""
                    sourceSize.width: AppThemes.menuIconSize
                    sourceSize.height: AppThemes.menuIconSize
                    Accessible.ignored: true
                }

                Label {
                    Layout.fillWidth: true
                    text: cell.text
                    color: cell.iconKind ? AppThemes.accent : AppThemes.text
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: cell.iconKind ? 1 : 2
                    font.pixelSize: AppThemes.workspaceSmallSize
                }
            }
        }
    }

    ColumnLayout {
        Layout.alignment: Qt.AlignTop | Qt.AlignRight
        spacing: AppThemes.badgeGap

        BadgeCustom {
            objectName: "statusBadge"
            visible: cell.historyMode
            Layout.alignment: Qt.AlignRight
            text: cell.statusText
            color: cell.statusLost ? AppThemes.errorRed : AppThemes.primary
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: AppThemes.badgeGap

            BadgeCustom {
                objectName: "unreadBadge"
                visible: cell.unreadBadge !== ""
                text: cell.unreadBadge
                color: AppThemes.errorRed
            }

            BadgeCustom {
                objectName: "messagesBadge"
                visible: cell.messagesBadge >= 1
                text: cell.messagesBadge.toString()
                color: AppThemes.messagesBadge
            }
        }

        Label {
            visible: cell.waitingText !== ""
            Layout.alignment: Qt.AlignRight
            text: cell.waitingText
            font.italic: true
            font.pixelSize: AppThemes.workspaceCaptionSize
            color: AppThemes.text
        }
    }
}
