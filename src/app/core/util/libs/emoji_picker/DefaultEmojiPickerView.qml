pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The emoji panel: a tab per category with its icon above a page per category, the recents
// first ("No Recents" while empty), every other page a grid of `picker.columns` cells. A long
// press on an emoji with tones opens the tone bar; tapping a tab, turning a page, scrolling,
// picking or tapping the grid closes it.
Rectangle {
    id: root

    required property EmojiPicker picker
    readonly property real cellSize: width / picker.columns
    readonly property var tabNames: ({
        "RECENT": "Recent", "SMILEYS": "Smileys & People", "ANIMALS": "Animals & Nature",
        "FOODS": "Food & Drink", "ACTIVITIES": "Activities", "TRAVEL": "Travel & Places",
        "OBJECTS": "Objects", "SYMBOLS": "Symbols", "FLAGS": "Flags"
    })

    implicitWidth: AppThemes.emojiPickerSize
    implicitHeight: AppThemes.emojiPickerSize
    color: AppThemes.emojiPickerBackground
    Accessible.role: Accessible.Pane
    Accessible.name: "Emoji"

    Component.onDestruction: toneBar.close()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.picker.loaded

        TabBar {
            id: tabs

            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.emojiTabBarHeight
            currentIndex: pages.currentIndex
            Material.accent: AppThemes.accent
            background: Item {}

            // The indicator's slide to the chosen tab.
            Binding {
                target: tabs.contentItem
                property: "highlightMoveDuration"
                value: AppThemes.emojiTabAnimationMs
            }

            Repeater {
                model: root.picker.tabCount

                TabButton {
                    id: tabButton

                    required property int index
                    readonly property string category: root.picker.categoryName(tabButton.index)

                    height: tabs.height
                    padding: 0
                    focusPolicy: Qt.NoFocus
                    display: AbstractButton.IconOnly
                    icon.source: "qrc:/assets/icons/emoji_tabs/" + tabButton.category.toLowerCase()
                                 + ".svg"
                    icon.color: tabButton.checked ? AppThemes.accent : AppThemes.grey
                    Accessible.name: root.tabNames[tabButton.category]
                    onClicked: {
                        toneBar.close()
                        pages.currentIndex = tabButton.index
                    }
                }
            }
        }

        SwipeView {
            id: pages
            objectName: "emojiPages"

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focusPolicy: Qt.NoFocus
            onCurrentIndexChanged: toneBar.close()

            Binding {
                target: pages.contentItem
                property: "highlightMoveDuration"
                value: AppThemes.emojiTabAnimationMs
            }

            Repeater {
                model: root.picker.tabCount

                Item {
                    id: page

                    required property int index
                    readonly property EmojiGridModel cells: root.picker.tab(index)
                    // A page builds its cells once it or a neighbour is shown, not all nine
                    // at opening; once built they stay.
                    property bool reached: page.SwipeView.isCurrentItem
                                           || page.SwipeView.isNextItem
                                           || page.SwipeView.isPreviousItem
                    onReachedChanged: if (!page.reached) page.reached = true

                    Text {
                        anchors.centerIn: parent
                        visible: page.index === 0 && grid.count === 0
                        text: "No Recents"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        font.pointSize: AppThemes.emojiEmptyRecentsPointSize
                        color: AppThemes.emojiEmptyRecents
                        horizontalAlignment: Text.AlignHCenter
                    }

                    GridView {
                        id: grid
                        objectName: "emojiGrid_" + page.index

                        anchors.fill: parent
                        model: page.reached ? page.cells : null
                        cellWidth: root.cellSize
                        cellHeight: root.cellSize
                        boundsBehavior: Flickable.StopAtBounds
                        reuseItems: true
                        Accessible.role: Accessible.List
                        Accessible.name: root.tabNames[root.picker.categoryName(page.index)]
                        ScrollBar.vertical: ScrollBar {}
                        onContentYChanged: toneBar.close()

                        TapHandler {
                            onTapped: toneBar.close()
                        }

                        delegate: EmojiCell {
                            id: cell

                            required property int index
                            required property bool hasSkinTone

                            width: root.cellSize
                            height: root.cellSize
                            toneMark: cell.hasSkinTone
                            onPicked: {
                                toneBar.close()
                                root.picker.pick(page.index, cell.index)
                            }
                            onTonesRequested: {
                                toneBar.close()
                                const choices = root.picker.toneChoices(page.index, cell.index)
                                if (choices.length === 0)
                                    return
                                toneBar.openAt(root.picker.toneOverlayPosition(
                                                   cell.index, 0, 0, root.width,
                                                   grid.contentY - grid.originY,
                                                   root.picker.columns),
                                               page.index, cell.index, choices, cell.name)
                            }
                        }
                    }
                }
            }
        }
    }

    SkinToneOverlay {
        id: toneBar

        z: 1
        cellSize: root.cellSize
        onChosen: (tab, row, choice) => root.picker.pick(tab, row, choice - 1)
    }
}
