pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One visitor of the table: who, where, on which page, and how the visit goes. The time on
// the site follows the section's one clock.
Item {
    id: row

    required property DVisitorListController controller
    required property string visitorKey
    required property double apiVisitorId
    required property string name
    required property string photo
    required property string email
    required property string phone
    required property string location
    required property string ip
    required property var params
    required property string currentUrl
    required property bool currentUrlOpenable
    required property double createdAt
    required property string autoInviteText
    required property string hitsText
    required property bool said
    required property string talkText
    required property bool hasLastMessage
    required property string lastSender
    required property string lastText
    required property bool lastRead

    implicitHeight: cells.implicitHeight + 2 * AppThemes.chatRowPadding + AppThemes.dividerWidth
    Accessible.role: Accessible.Row
    Accessible.name: name

    RowLayout {
        id: cells

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: AppThemes.chatRowPadding
        spacing: AppThemes.chatRowPadding

        // Client
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: AppThemes.visitorLineGap

            RowLayout {
                Layout.fillWidth: true
                spacing: AppThemes.badgeGap * 2

                Avatar {
                    radius: AppThemes.visitorAvatarRadius
                    photo: row.photo
                }

                Label {
                    Layout.fillWidth: true
                    text: row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: AppThemes.workspaceBodySize
                    font.weight: Font.DemiBold
                    color: AppThemes.black
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            VisitorInfoLine {
                visible: row.email !== ""
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/mail.svg"
                text: row.email
            }

            VisitorInfoLine {
                visible: row.phone !== ""
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/phone.svg"
                text: row.phone
            }

            Button {
                id: invite

                objectName: "inviteVisitor"
                text: LocaleKeys.sendMessage
                font.capitalization: Font.MixedCase
                font.pixelSize: AppThemes.workspaceSmallSize
                Accessible.name: LocaleKeys.sendMessage + " " + row.name
                onClicked: row.controller.createChat(row.apiVisitorId)

                contentItem: Label {
                    text: invite.text
                    font: invite.font
                    color: AppThemes.raisedButtonText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                background: Rectangle {
                    radius: AppThemes.raisedButtonRadius
                    color: invite.down ? Qt.darker(AppThemes.raisedButtonBackground, 1.15)
                                       : AppThemes.raisedButtonBackground
                }
            }
        }

        // Location and the visit's parameters
        ColumnLayout {
            Layout.preferredWidth: AppThemes.visitorLocationWidth
            Layout.maximumWidth: AppThemes.visitorLocationWidth
            Layout.alignment: Qt.AlignTop
            spacing: AppThemes.visitorLineGap

            VisitorInfoLine {
                visible: row.location !== ""
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_geo.svg"
                text: row.location
            }

            VisitorInfoLine {
                visible: row.ip !== ""
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_location.svg"
                text: row.ip
            }

            VisitorInfoLine {
                visible: row.params.length > 0
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_info.svg"
                text: LocaleKeys.visitOptions
            }

            Repeater {
                model: row.params

                Flow {
                    id: param

                    required property var modelData

                    Layout.fillWidth: true
                    Layout.leftMargin: AppThemes.visitorParamIndent
                    spacing: AppThemes.badgeGap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: modelData.title + ": " + modelData.value

                    Label {
                        text: param.modelData.title + ":"
                        textFormat: Text.PlainText
                        font.pixelSize: AppThemes.workspaceSmallSize
                        color: AppThemes.black
                    }

                    Label {
                        visible: param.modelData.value !== ""
                        width: Math.min(implicitWidth, param.width)
                        text: param.modelData.value
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: AppThemes.workspaceSmallSize
                        font.weight: Font.Medium
                        color: AppThemes.black
                    }
                }
            }
        }

        // Current page
        Label {
            id: page

            Layout.preferredWidth: AppThemes.visitorPageWidth
            Layout.maximumWidth: AppThemes.visitorPageWidth
            Layout.alignment: Qt.AlignTop
            text: row.currentUrl
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 4
            elide: Text.ElideRight
            font.pixelSize: AppThemes.workspaceSmallSize
            font.underline: true
            color: row.currentUrlOpenable ? AppThemes.accent : AppThemes.grey
            Accessible.role: row.currentUrlOpenable ? Accessible.Link : Accessible.StaticText
            Accessible.name: text
            Accessible.onPressAction: row.controller.openCurrentPage(row.currentUrl)

            HoverHandler {
                enabled: row.currentUrlOpenable
                cursorShape: Qt.PointingHandCursor
            }

            TapHandler {
                enabled: row.currentUrlOpenable
                onTapped: row.controller.openCurrentPage(row.currentUrl)
            }
        }

        // About the visit
        ColumnLayout {
            Layout.preferredWidth: AppThemes.visitorAboutWidth
            Layout.maximumWidth: AppThemes.visitorAboutWidth
            Layout.alignment: Qt.AlignTop
            spacing: AppThemes.visitorLineGap

            VisitorInfoLine {
                objectName: "timeOnSite"
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_time.svg"
                text: LocaleKeys.timeOn + ": "
                      + row.controller.clock.timeOnSite(row.createdAt, row.controller.clock.now)
            }

            VisitorInfoLine {
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_view.svg"
                text: row.autoInviteText
            }

            VisitorInfoLine {
                Layout.fillWidth: true
                icon: "qrc:/assets/icons/dialog_web.svg"
                text: row.hitsText
            }

            VisitorInfoLine {
                Layout.fillWidth: true
                icon: row.said ? "qrc:/assets/icons/dialog_yes.svg" : "qrc:/assets/icons/dialog_no.svg"
                text: row.talkText
            }

            LastMessageElement {
                visible: row.hasLastMessage
                Layout.fillWidth: true
                Layout.topMargin: AppThemes.visitorCardGap - AppThemes.visitorLineGap
                sender: row.lastSender
                text: row.lastText
                read: row.lastRead
            }
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: AppThemes.dividerWidth
        color: AppThemes.dividerColor
    }
}
