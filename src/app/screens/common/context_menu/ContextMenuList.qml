import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// A ready-made context menu: a card of text items; a click on one closes the menu, then
// reports the item.
Popup {
    id: rowsMenu

    property var items: []
    property var itemLabel: (item) => String(item)
    property var selectItem: (item) => {}
    property real maxWidth: 240
    property real edgeTop: NaN
    property real edgeRight: NaN
    property real edgeBottom: NaN
    property real edgeLeft: NaN
    readonly property point origin: ContextMenus.origin(edgeTop, edgeRight, edgeBottom,
                                                               edgeLeft, width, height,
                                                               parent ? parent.width : 0,
                                                               parent ? parent.height : 0)

    readonly property var labels: items.map((item) => itemLabel(item))

    // Closes the menu, then reports the chosen item.
    function choose(index) {
        const chosen = items[index]
        const select = selectItem
        close()
        select(chosen)
    }

    objectName: "contextMenuList"
    width: Math.min(implicitWidth, maxWidth)
    x: origin.x
    y: origin.y
    padding: AppThemes.menuPadding
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnPressOutside
    enter: null
    exit: null

    background: Rectangle {
        radius: AppThemes.controlRadius
        color: AppThemes.menuBackground
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Accessible.role: Accessible.PopupMenu

        Repeater {
            objectName: "contextMenuRows"
            model: rowsMenu.labels
            onItemAdded: (index, item) => item.clicked.connect(() => rowsMenu.choose(index))

            delegate: ItemDelegate {
                id: row

                required property string modelData

                objectName: "contextMenuItem"
                Layout.fillWidth: true
                leftPadding: AppThemes.menuPadding
                rightPadding: AppThemes.menuPadding
                topPadding: AppThemes.controlRadius
                bottomPadding: AppThemes.controlRadius
                text: modelData
                Accessible.role: Accessible.MenuItem
                Accessible.name: text

                contentItem: Label {
                    text: row.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: AppThemes.bodyFontSize
                    color: AppThemes.text
                }

                background: Rectangle {
                    radius: AppThemes.controlRadius
                    color: row.hovered ? AppThemes.white : "transparent"
                }
            }
        }
    }

    onClosed: destroy()
    Component.onCompleted: open()
}
