pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The leads section: the search field, the date range with the export link, the table of the
// page's leads and the paginator. Until the first answer only the loading indicator shows.
Page {
    id: page

    required property DLeadListController controller

    objectName: "DLeadListPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.leads

    LoadingIndicator {
        anchors.centerIn: parent
        visible: page.controller.firstLoad
    }

    Rectangle {
        visible: !page.controller.firstLoad
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin
        radius: AppThemes.chatTableRadius
        color: AppThemes.white

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: AppThemes.workspaceMargin
            spacing: AppThemes.workspaceMargin

            RowLayout {
                Layout.fillWidth: true
                spacing: AppThemes.menuPadding

                TextField {
                    id: searchField

                    objectName: "leadSearch"
                    Layout.fillWidth: true
                    placeholderText: LocaleKeys.searchHint
                    text: page.controller.searchText
                    selectByMouse: true
                    Accessible.name: LocaleKeys.searchHint
                    onTextEdited: page.controller.searchText = text
                    onAccepted: page.controller.search()
                }

                RaisedButton {
                    objectName: "leadSearchButton"
                    text: LocaleKeys.search
                    onClicked: page.controller.search()
                }
            }

            // The date range at the left, the export link at the right.
            Item {
                Layout.fillWidth: true
                implicitHeight: Math.max(dates.implicitHeight, exportLink.implicitHeight)

                DateSelectorBtn {
                    id: dates

                    anchors.left: parent.left
                    width: parent.width - exportLink.width - AppThemes.workspaceMargin
                    type: page.controller.dateType
                    startDate: page.controller.dateStart
                    endDate: page.controller.dateEnd
                    onChange: (type, startDate, endDate) =>
                              page.controller.dateUpdated(type, startDate, endDate)
                }

                DashedLink {
                    id: exportLink

                    objectName: "leadExport"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    visible: page.controller.leads.count > 0
                    text: LocaleKeys.downloadLeads
                    onClicked: page.controller.download()
                }
            }

            LeadTable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: page.controller
            }

            Paginator {
                Layout.alignment: Qt.AlignHCenter
                visible: page.controller.count >= 2
                page: page.controller.page
                total: page.controller.count
                onChange: (chosen) => page.controller.pageChosen(chosen)
            }
        }
    }

    Connections {
        function onLoadFailed() {
            dates.reset()
        }

        target: page.controller
    }
}
