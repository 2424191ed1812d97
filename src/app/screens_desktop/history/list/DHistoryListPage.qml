pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The history section: the chat-widget chips (from two widgets on), then a card with the
// date range and export link, the filter sentence, the totals, the rows and the paginator.
// Until the first answer only the loading indicator shows.
Page {
    id: page

    required property DHistoryListController controller

    objectName: "DHistoryListPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.chatHistory

    LoadingIndicator {
        anchors.centerIn: parent
        visible: page.controller.firstLoad
    }

    ColumnLayout {
        visible: !page.controller.firstLoad
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin
        spacing: AppThemes.workspaceMargin

        WidgetSelector {
            Layout.fillWidth: true
            visible: page.controller.widgetItems.length >= 2
            widgets: page.controller.widgetItems
            selectedId: page.controller.wantedWidgetId
            onSelect: (id) => page.controller.selectedWidgetUpdated(id)
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: AppThemes.chatTableRadius
            color: AppThemes.white

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: AppThemes.workspaceMargin
                spacing: AppThemes.menuPadding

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

                        objectName: "historyExport"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        visible: page.controller.count >= 1 && !page.controller.loading
                        text: LocaleKeys.downloadChats
                        onClicked: page.controller.download()
                    }
                }

                HistoryFilterSentence {
                    Layout.fillWidth: true
                    controller: page.controller
                }

                HistoryCounts {
                    Layout.fillWidth: true
                    visible: !page.controller.loading
                    controller: page.controller
                }

                HistoryRows {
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
    }

    Connections {
        function onLoadFailed() {
            dates.reset()
        }

        target: page.controller
    }
}
