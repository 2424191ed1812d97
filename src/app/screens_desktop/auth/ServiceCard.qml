import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One service of the chooser: an avatar with the name's first character, the name, a chevron.
ItemDelegate {
    id: card

    property string title
    property string avatarText
    // Drawn afresh at every build, as the chooser's avatars are.
    readonly property var avatarColors: [Material.Red, Material.Pink, Material.Purple,
        Material.DeepPurple, Material.Indigo, Material.Blue, Material.LightBlue, Material.Cyan,
        Material.Teal, Material.Green, Material.LightGreen, Material.Lime, Material.Yellow,
        Material.Amber, Material.Orange, Material.DeepOrange, Material.Brown, Material.BlueGrey]
    readonly property color avatarColor: Material.color(
        avatarColors[Math.floor(Math.random() * avatarColors.length)])

    implicitHeight: 64
    padding: 12

    background: Rectangle {
        radius: 10
        color: card.down ? AppThemes.pageBackground : AppThemes.white
        border.width: 1
        border.color: "#1A000000"
    }

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: card.avatarColor

            Label {
                anchors.centerIn: parent
                text: card.avatarText
                color: AppThemes.white
                font.pixelSize: 18
            }
        }

        Label {
            Layout.fillWidth: true
            text: card.title
            color: AppThemes.text
            font.pixelSize: 16
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Label {
            text: "›"
            color: AppThemes.accent
            font.pixelSize: 28
        }
    }
}
