pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The operator list of the history filter: "all operators" (clears the choice), then one
// checkbox per offered operator. It scrolls when taller than the list's height limit.
Rectangle {
    id: card

    required property DHistoryListController controller
    // Set by the context menu that shows this content.
    property Popup menu

    objectName: "operatorSelectorList"
    width: AppThemes.filterListWidth
    height: Math.max(AppThemes.filterListMinHeight,
                     Math.min(AppThemes.filterListMaxHeight, entries.implicitHeight))
    radius: AppThemes.controlRadius
    color: AppThemes.white
    border.width: AppThemes.hairline
    border.color: AppThemes.lightBorder
    Accessible.role: Accessible.PopupMenu
    Accessible.name: LocaleKeys.allOperators

    Flickable {
        anchors.fill: parent
        clip: true
        contentHeight: entries.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: entries

            width: parent.width
            spacing: 0

            ItemDelegate {
                objectName: "allOperators"
                Layout.fillWidth: true
                text: LocaleKeys.allOperators
                font.pixelSize: AppThemes.workspaceSmallSize
                Accessible.name: text
                onClicked: card.controller.clearUsers()
            }

            Repeater {
                model: card.controller.operators

                delegate: FilterCheckEntry {
                    required property var modelData

                    Layout.fillWidth: true
                    text: modelData.name
                    ticked: card.controller.wantedRevision >= 0
                            && card.controller.userWanted(modelData.id)
                    onToggled: card.controller.toggleUser(modelData.id)
                }
            }
        }
    }
}
