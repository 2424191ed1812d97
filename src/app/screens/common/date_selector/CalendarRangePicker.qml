pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// Our own calendar range picker, in a dialog over a dark veil: a month grid where the first
// click starts the range and the second ends it, today marked, "Cancel" and "OK". Confirming
// reports `confirmed` (the days are in `range`); cancelling or closing changes nothing.
Dialog {
    id: dialog

    readonly property CalendarRange range: calendar
    readonly property CalendarRange calendar: rangeState

    signal confirmed()

    // Opens over the whole window with nothing picked, on today's month.
    function openAt(window) {
        if (window)
            parent = window.contentItem
        rangeState.reset()
        open()
    }

    objectName: "calendarRangePicker"
    modal: true
    anchors.centerIn: parent
    width: AppThemes.calendarWidth
    height: Math.max(AppThemes.calendarMinHeight, implicitHeight)
    padding: AppThemes.menuPadding
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: AppThemes.dialogBackdrop
    }

    background: Rectangle {
        radius: AppThemes.calendarRadius
        color: AppThemes.white
    }

    CalendarRange {
        id: rangeState
    }

    contentItem: ColumnLayout {
        spacing: AppThemes.menuPadding

        RowLayout {
            Layout.fillWidth: true

            ToolButton {
                objectName: "calendarBack"
                text: "‹"
                enabled: dialog.calendar.canGoBack
                font.pixelSize: AppThemes.dateChevronSize
                Accessible.name: text
                onClicked: dialog.calendar.previousMonth()
            }

            Label {
                objectName: "calendarTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: dialog.calendar.title
                font.bold: true
                font.pixelSize: AppThemes.bodyFontSize
            }

            ToolButton {
                objectName: "calendarForward"
                text: "›"
                enabled: dialog.calendar.canGoForward
                font.pixelSize: AppThemes.dateChevronSize
                Accessible.name: text
                onClicked: dialog.calendar.nextMonth()
            }
        }

        Grid {
            objectName: "calendarGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 7

            Repeater {
                model: dialog.calendar.weekDays

                Label {
                    required property string modelData

                    width: parent.width / 7
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    color: AppThemes.grey
                    font.pixelSize: AppThemes.captionFontSize
                }
            }

            Repeater {
                model: dialog.calendar.cells

                CalendarDay {
                    width: parent.width / 7
                    height: width
                    calendar: dialog.calendar
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight

            Button {
                objectName: "calendarCancel"
                flat: true
                text: LocaleKeys.cancel
                font.bold: true
                font.pixelSize: AppThemes.bodyFontSize
                Accessible.name: text
                onClicked: dialog.close()
            }

            Button {
                objectName: "calendarOk"
                flat: true
                text: LocaleKeys.ok
                enabled: dialog.calendar.hasSelection
                font.bold: true
                font.pixelSize: AppThemes.bodyFontSize
                Accessible.name: text
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
