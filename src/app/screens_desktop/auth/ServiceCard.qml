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

    Accessible.name: title
    implicitHeight: 64
    padding: 12

    background: Item {
        // A light shadow: two faint copies of the card's shape just below it.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: 10
            color: "#0A000000"
        }
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            anchors.bottomMargin: -1
            radius: 10
            color: "#14000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 10
            color: card.down ? AppThemes.pageBackground : AppThemes.white
        }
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
