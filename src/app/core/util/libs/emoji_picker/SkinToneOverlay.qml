pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Parlora

// The bar of an emoji and its five toned forms, shown over the row above the long-pressed
// cell; picking one of them picks it and closes the bar.
Pane {
    id: root

    property real cellSize: 0
    property var choices: []
    property int tab: -1
    property int row: -1
    // The long-pressed emoji's name; each choice is named after it and its tone.
    property string name
    readonly property var toneNames: ["", ": Light Skin Tone", ": Medium-Light Skin Tone",
        ": Medium Skin Tone", ": Medium-Dark Skin Tone", ": Dark Skin Tone"]
    // The choice's index: 0 is the emoji as it is, 1 to 5 its tones.
    signal chosen(int tab, int row, int choice)

    function openAt(position, tab, row, choices, name) {
        root.x = position.x
        root.y = position.y
        root.tab = tab
        root.row = row
        root.name = name
        root.choices = choices
        root.visible = true
    }
    function close() {
        root.visible = false
        root.choices = []
    }

    visible: false
    width: root.cellSize * 6
    height: root.cellSize + 2 * AppThemes.emojiToneBarPadding
    padding: 0
    topPadding: AppThemes.emojiToneBarPadding
    bottomPadding: AppThemes.emojiToneBarPadding
    // Drawn without the elevation's shader layer, which the software renderer does not draw.
    background: Rectangle {
        color: AppThemes.white
        border.color: AppThemes.lightBorder
        radius: AppThemes.emojiToneBarPadding / 2
    }
    Accessible.role: Accessible.ToolBar
    Accessible.name: "Skin tones"

    Row {
        Repeater {
            model: root.choices
            EmojiCell {
                required property string modelData
                required property int index
                width: root.cellSize
                height: root.cellSize
                emoji: modelData
                name: root.name + root.toneNames[index]
                source: RichText.emojiSource(modelData)
                onPicked: {
                    const tab = root.tab
                    const row = root.row
                    root.close()
                    root.chosen(tab, row, index)
                }
            }
        }
    }
}
