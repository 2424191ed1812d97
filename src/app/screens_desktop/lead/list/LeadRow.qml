pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Parlora

// One lead: its number, type badge, widget, message, date, the client's contacts and what is
// known of the visit, aligned at the top, with a light line under it. Every text and link
// comes ready from the model; a link opens only when the model gave one.
Item {
    id: row

    required property string number
    required property string typeText
    required property bool contactType
    required property string widgetName
    required property string message
    required property string dateText
    required property string clientName
    required property string phoneText
    required property string phoneLink
    required property string email
    required property string emailLink
    required property string place
    required property string page
    required property string pageLink
    required property string ip
    required property string referrerHost
    required property string referrerLink
    required property string visitText
    required property string summary

    objectName: "leadRow_" + number
    implicitHeight: cells.implicitHeight + 2 * AppThemes.chatRowPadding
    Accessible.role: Accessible.Row
    Accessible.name: summary

    RowLayout {
        id: cells

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: AppThemes.chatRowPadding
        spacing: 0

        LeadCell {
            Layout.preferredWidth: AppThemes.leadNumberWidth
            text: row.number
        }

        Item {
            Layout.preferredWidth: AppThemes.leadTypeWidth
            Layout.alignment: Qt.AlignTop
            implicitHeight: badge.implicitHeight

            BadgeCustom {
                id: badge

                x: AppThemes.chatRowPadding
                text: row.typeText
                color: row.contactType ? AppThemes.errorRed : AppThemes.onlineDot
            }
        }

        LeadCell {
            Layout.preferredWidth: AppThemes.leadWidgetWidth
            text: row.widgetName
        }

        LeadCell {
            Layout.fillWidth: true
            text: row.message
            selectable: true
            color: AppThemes.text
        }

        LeadCell {
            Layout.preferredWidth: AppThemes.leadDateWidth
            text: row.dateText
        }

        ColumnLayout {
            Layout.preferredWidth: AppThemes.leadClientWidth
            Layout.alignment: Qt.AlignTop
            spacing: AppThemes.leadLineSpacing

            LeadCell {
                Layout.fillWidth: true
                visible: row.clientName !== ""
                text: row.clientName
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.phoneText !== ""
                text: "☎ " + row.phoneText
                link: row.phoneLink
                selectable: true
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.email !== ""
                text: "✉ " + row.email
                link: row.emailLink
                selectable: true
            }
        }

        ColumnLayout {
            Layout.preferredWidth: AppThemes.leadVisitWidth
            Layout.alignment: Qt.AlignTop
            spacing: AppThemes.leadLineSpacing

            LeadCell {
                Layout.fillWidth: true
                visible: row.place !== ""
                text: "⚑ " + row.place
                selectable: true
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.page !== ""
                text: "▭ " + row.page
                link: row.pageLink
                selectable: true
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.ip !== ""
                text: "➤ " + row.ip
                selectable: true
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.referrerHost !== ""
                text: LocaleKeys.cameFrom + " " + row.referrerHost
                link: row.referrerLink
                selectable: true
            }

            LeadCell {
                Layout.fillWidth: true
                visible: row.visitText !== ""
                text: row.visitText
                selectable: true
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
