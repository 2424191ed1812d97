import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The newest message of a visitor's chat: who sent it, the text and its read mark.
Rectangle {
    id: card

    property string sender
    property string text
    property bool read: false

    implicitHeight: column.implicitHeight + 2 * AppThemes.messageBoxPadding * 2
    radius: AppThemes.messageBoxRadius
    color: AppThemes.visitorMessageCard
    Accessible.role: Accessible.StaticText
    Accessible.name: (sender ? sender + ": " : "") + text

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: AppThemes.messageBoxPadding * 2
        spacing: AppThemes.badgeGap

        Label {
            visible: card.sender !== ""
            Layout.fillWidth: true
            text: card.sender
            elide: Text.ElideRight
            font.pixelSize: AppThemes.workspaceSmallSize
            font.weight: Font.Medium
            color: AppThemes.black
        }

        RowLayout {
            Layout.fillWidth: true

            Label {
                Layout.fillWidth: true
                text: card.text
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: AppThemes.workspaceSmallSize
                color: AppThemes.black
            }

            Label {
                Layout.alignment: Qt.AlignBottom
                text: card.read ? "\u2713\u2713" : "\u2713"
                color: AppThemes.readTick
                font.pixelSize: AppThemes.workspaceSmallSize
            }
        }
    }
}
