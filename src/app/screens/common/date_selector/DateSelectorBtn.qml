pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// The date-range presets and the shiftable range with its calendar. It takes its creator's
// kind and range once, then keeps its own choice; every choice is reported through `change`.
Flow {
    id: selector

    // A DateSelectorBtnTypes index: today, yesterday, week, month, three months, period.
    property int type: 2
    property date startDate
    property date endDate

    signal change(int type, date startDate, date endDate)

    // Shows the creator's values again (after a load that failed kept the old filter).
    function reset() {
        dateState.reset(type, startDate, endDate)
    }

    objectName: "dateSelector"
    spacing: AppThemes.dateSelectorSpacing

    DateSelectorState {
        id: dateState

        onChosen: (type, startDate, endDate) => selector.change(type, startDate, endDate)
    }

    Component.onCompleted: reset()

    Repeater {
        model: dateState.presets

        delegate: DButton {
            required property var modelData

            objectName: "datePreset" + modelData.type
            height: AppThemes.dateButtonHeight
            text: modelData.label
            selected: dateState.selectedType === modelData.type
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: dateState.choose(modelData.type)
        }
    }

    Row {
        objectName: "dateRange"

        DateRangePart {
            objectName: "dateRangeBack"
            side: DateRangePart.Side.Left
            text: "‹"
            Accessible.name: "‹ " + dateState.rangeText
            onClicked: dateState.shift(-1)
        }

        DateRangePart {
            objectName: "dateRangeText"
            side: DateRangePart.Side.Middle
            text: dateState.rangeText
            onClicked: picker.openAt(selector.Window.window)
        }

        DateRangePart {
            objectName: "dateRangeForward"
            side: DateRangePart.Side.Right
            text: "›"
            Accessible.name: dateState.rangeText + " ›"
            onClicked: dateState.shift(1)
        }
    }

    CalendarRangePicker {
        id: picker

        onConfirmed: dateState.choosePeriodFrom(picker.range)
    }
}
