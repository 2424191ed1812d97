pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// A horizontally scrolling row of suggestions; a tap on one reports it.
Flickable {
    id: chipRow

    property var chips: []
    signal chosen(string chip)

    visible: chips.length > 0
    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    Row {
        id: row
        spacing: AppThemes.badgeGap

        Repeater {
            model: chipRow.chips
            delegate: BadgeCustom {
                id: chip
                required property string modelData
                text: modelData
                Accessible.role: Accessible.Button
                Accessible.onPressAction: chipRow.chosen(chip.modelData)

                TapHandler {
                    onTapped: chipRow.chosen(chip.modelData)
                }
            }
        }
    }
}
