pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One chat row, shared by the chat list and the history list (`historyMode`): the visitor,
// the operators and the last-message cell. Every text comes preformatted from the model.
ItemDelegate {
    id: row

    required property string chatKey
    required property string visitorName
    required property string visitorPhoto
    required property bool visitorOnline
    required property string visitorChannel
    required property string createdText
    required property var operators
    required property bool unreadRow
    required property bool activityShown
    required property string activityText
    required property string lastKind
    required property string lastText
    required property string senderPhoto
    required property bool unreadByVisitor
    required property string unreadBadge
    required property int messagesBadge
    required property string waitingText
    required property string statusText
    required property bool statusLost
    property bool historyMode: false

    signal tapped(string key)

    objectName: "chatRow_" + chatKey
    implicitHeight: AppThemes.chatRowHeight
    hoverEnabled: true
    padding: 0
    Accessible.role: Accessible.Row
    Accessible.name: visitorName + (unreadBadge !== "" ? ", " + unreadBadge : "")
                     + ", " + (activityShown ? activityText : lastText)
                     + (waitingText !== "" ? ", " + waitingText : "")
    onClicked: tapped(chatKey)

    background: Rectangle {
        color: row.hovered ? AppThemes.rowHover
                           : row.unreadRow ? AppThemes.rowUnread : "transparent"

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: row.historyMode ? undefined : parent.bottom
            anchors.top: row.historyMode ? parent.top : undefined
            height: AppThemes.dividerWidth
            color: AppThemes.dividerColor
        }
    }

    contentItem: RowLayout {
        spacing: 0

        // The visitor.
        RowLayout {
            Layout.preferredWidth: AppThemes.visitorColumnWidth
            Layout.maximumWidth: AppThemes.visitorColumnWidth
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: AppThemes.chatRowPadding
            Layout.leftMargin: AppThemes.chatRowPadding
            spacing: AppThemes.chatRowPadding

            Avatar {
                Layout.alignment: Qt.AlignTop
                photo: row.visitorPhoto
                radius: AppThemes.rowAvatarRadius
                online: row.visitorOnline
                channel: row.visitorChannel
                accessibleName: row.visitorName
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 0

                Label {
                    Layout.fillWidth: true
                    text: row.visitorName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: AppThemes.workspaceBodySize
                }

                Label {
                    Layout.fillWidth: true
                    visible: row.createdText !== ""
                    text: row.createdText
                    color: AppThemes.grey
                    elide: Text.ElideRight
                    font.pixelSize: AppThemes.workspaceCaptionSize
                }
            }
        }

        // The operators, overlapping.
        Item {
            Layout.preferredWidth: AppThemes.operatorColumnWidth
            Layout.fillHeight: true
            Layout.topMargin: AppThemes.chatRowPadding

            Repeater {
                model: row.operators

                Avatar {
                    required property var modelData
                    required property int index

                    x: index * AppThemes.operatorAvatarStep
                    visible: modelData.known
                    photo: modelData.photo
                    radius: AppThemes.operatorAvatarRadius
                    dimmed: modelData.dimmed
                    accessibleName: modelData.name
                }
            }
        }

        LastMessage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: AppThemes.chatRowPadding
            Layout.rightMargin: AppThemes.chatRowPadding
            historyMode: row.historyMode
            activityShown: row.activityShown
            activityText: row.activityText
            kind: row.lastKind
            text: row.lastText
            senderPhoto: row.senderPhoto
            unreadByVisitor: row.unreadByVisitor
            unreadBadge: row.unreadBadge
            messagesBadge: row.messagesBadge
            waitingText: row.waitingText
            statusText: row.statusText
            statusLost: row.statusLost
        }
    }
}
