pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The active tab's chats: a header row over the rows, or the empty state.
Rectangle {
    id: table

    required property DChatListController controller

    component Caption: Label {
        color: AppThemes.grey
        font.pixelSize: AppThemes.workspaceCaptionSize
        Accessible.role: Accessible.ColumnHeader
        Accessible.name: text
    }

    objectName: "chatTable"
    color: AppThemes.white
    radius: AppThemes.chatTableRadius
    Accessible.role: Accessible.Table
    Accessible.name: LocaleKeys.chats

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.chatTableHeaderHeight
            Layout.leftMargin: AppThemes.chatRowPadding
            Layout.rightMargin: AppThemes.chatRowPadding
            spacing: 0

            Caption {
                Layout.preferredWidth: AppThemes.visitorColumnWidth
                text: LocaleKeys.visitor
            }

            Caption {
                Layout.preferredWidth: AppThemes.operatorColumnWidth
                text: LocaleKeys.operator_
            }

            Caption {
                Layout.fillWidth: true
                text: LocaleKeys.message
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.dividerWidth
            color: AppThemes.dividerColor
        }

        ListView {
            id: rows

            objectName: "chatRows"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            reuseItems: true
            // Rows beyond the visible ones are not built ahead: each costs about 0.3 MiB, and
            // reused rows make scrolling cheap without them.
            cacheBuffer: 0
            boundsBehavior: Flickable.StopAtBounds
            model: table.controller.chats
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
            }
            delegate: ChatItem {
                width: ListView.view.width
                historyMode: false
                onTapped: key => table.controller.openChat(key)
            }
        }

        ColumnLayout {
            objectName: "noChats"
            visible: rows.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                Layout.fillHeight: true
            }

            Image {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: AppThemes.noChatsImageWidth
                fillMode: Image.PreserveAspectFit
                // Decoded only while the tab is empty (400 x 300 pixels held for nothing), and
                // out of the shared picture cache, which would keep it long after.
                source: rows.count === 0 ? "qrc:/assets/images/no_chats.png" : ""
                cache: false
                Accessible.ignored: true
            }

            Label {
                Layout.alignment: Qt.AlignHCenter
                text: LocaleKeys.noChats.toUpperCase()
                color: AppThemes.noChatsText
                font.pixelSize: AppThemes.noChatsFontSize
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item {
                Layout.fillHeight: true
            }
        }
    }
}
