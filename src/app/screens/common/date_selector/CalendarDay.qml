import QtQuick
import QtQuick.Controls.Material
import Parlora

// One day of the calendar range picker: an edge of the range on a blue disc, a day inside it
// on a light band, today ringed, days of the neighbouring months faded, days outside the
// allowed span disabled. A click picks the day.
AbstractButton {
    id: cell

    // {"year", "month" (1 to 12), "day", "inMonth"}, from CalendarRange.cells.
    required property var modelData
    required property CalendarRange calendar
    readonly property int day: modelData.day
    readonly property int month: modelData.month
    readonly property int year: modelData.year
    readonly property bool inMonth: modelData.inMonth
    // Redrawn on every pick through the calendar's revision.
    readonly property int cellState: calendar.revision >= 0
                                     ? calendar.cellState(year, month, day)
                                     : CalendarRange.Plain

    objectName: "calendarDay_" + year + "_" + month + "_" + day
    enabled: cellState !== CalendarRange.Disabled
    opacity: inMonth ? 1 : AppThemes.fadedDayOpacity
    text: day
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: cellState === CalendarRange.Edge
    onClicked: calendar.pick(year, month, day)

    background: Rectangle {
        radius: cell.cellState === CalendarRange.Edge ? height / 2 : 0
        color: cell.cellState === CalendarRange.Edge ? AppThemes.accent
                                                     : cell.cellState === CalendarRange.InRange
                                                       ? AppThemes.rowUnread : "transparent"
        border.width: cell.calendar.isToday(cell.year, cell.month, cell.day)
                      ? AppThemes.hairline : 0
        border.color: AppThemes.accent
    }

    contentItem: Label {
        text: cell.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: cell.cellState === CalendarRange.Edge ? AppThemes.white : AppThemes.text
        font.pixelSize: AppThemes.captionFontSize
    }
}
