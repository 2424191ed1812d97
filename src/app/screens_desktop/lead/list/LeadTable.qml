pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The table of leads: a heading row and one row per lead, at least the lead table's width
// (narrower, it scrolls sideways). While a page loads the indicator stands in for the rows.
Flickable {
    id: table

    required property DLeadListController controller
    readonly property real tableWidth: Math.max(width, AppThemes.leadTableMinWidth)

    objectName: "leadTable"
    clip: true
    contentWidth: tableWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.horizontal: ScrollBar {}

    ColumnLayout {
        width: table.tableWidth
        height: table.height
        spacing: 0

        LeadHeading {
            Layout.fillWidth: true
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingIndicator {
                anchors.centerIn: parent
                visible: table.controller.loading
            }

            ListView {
                objectName: "leadRows"
                anchors.fill: parent
                visible: !table.controller.loading
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: table.controller.leads
                ScrollBar.vertical: ScrollBar {}

                delegate: LeadRow {
                    width: table.tableWidth
                }
            }
        }
    }
}
