pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The rating list of the history filter: "any" (clears the choice), then the ratings 0 to 5,
// each with a checkbox.
Rectangle {
    id: card

    required property DHistoryListController controller
    // Set by the context menu that shows this content.
    property Popup menu
    readonly property var labels: [LocaleKeys.rate0, LocaleKeys.rate1, LocaleKeys.rate2,
        LocaleKeys.rate3, LocaleKeys.rate4, LocaleKeys.rate5]

    objectName: "rateSelectorList"
    width: AppThemes.filterListWidth
    height: entries.implicitHeight
    radius: AppThemes.controlRadius
    color: AppThemes.white
    border.width: AppThemes.hairline
    border.color: AppThemes.lightBorder
    Accessible.role: Accessible.PopupMenu
    Accessible.name: LocaleKeys.doesntMatter

    ColumnLayout {
        id: entries

        width: parent.width
        spacing: 0

        ItemDelegate {
            objectName: "anyRating"
            Layout.fillWidth: true
            text: LocaleKeys.doesntMatter
            font.pixelSize: AppThemes.workspaceSmallSize
            Accessible.name: text
            onClicked: card.controller.clearRates()
        }

        Repeater {
            model: card.labels

            delegate: FilterCheckEntry {
                required property string modelData
                required property int index

                Layout.fillWidth: true
                text: modelData
                ticked: card.controller.wantedRevision >= 0 && card.controller.rateWanted(index)
                onToggled: card.controller.toggleRate(index)
            }
        }
    }
}
