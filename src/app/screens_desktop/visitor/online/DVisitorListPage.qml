pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The visitors on the customers' sites: the chat-widget choice, then a card with the filter
// pills over the table of visitors. The table keeps at least its minimum width and scrolls
// sideways in a narrower window.
Page {
    id: page

    required property DVisitorListController controller

    objectName: "DVisitorListPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.visitorsOnline

    // The one clock stands still while the window is minimised.
    Binding {
        target: page.controller
        property: "windowMinimised"
        value: page.Window.window ? page.Window.window.visibility === Window.Minimized : false
        when: page.Window.window !== null
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin
        spacing: AppThemes.workspaceMargin

        // Only the chosen widget's visitors are listed and counted; nothing is asked of the
        // service.
        WidgetSelector {
            Layout.fillWidth: true
            visible: page.controller.allowedWidgets.length > 0
            widgets: page.controller.allowedWidgets
            selectedId: page.controller.selectedWidgetId
            onSelect: (id) => page.controller.selectedWidgetUpdated(id)
        }

        Rectangle {
            objectName: "visitorCard"
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: AppThemes.white
            radius: AppThemes.chatTableRadius

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: AppThemes.chatRowPadding
                spacing: AppThemes.chatRowPadding

                VisitorSelector {
                    controller: page.controller
                }

                Flickable {
                    id: sideways

                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    contentWidth: table.width
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.horizontal: ScrollBar {}

                    ColumnLayout {
                        id: table

                        width: Math.max(sideways.width, AppThemes.visitorTableMinWidth)
                        height: sideways.height
                        spacing: 0
                        Accessible.role: Accessible.Table
                        Accessible.name: LocaleKeys.visitorsOnline

                        RowLayout {
                            Layout.fillWidth: true
                            Layout.preferredHeight: AppThemes.chatTableHeaderHeight
                            Layout.leftMargin: AppThemes.chatRowPadding
                            Layout.rightMargin: AppThemes.chatRowPadding
                            spacing: AppThemes.chatRowPadding

                            VisitorColumnHeader {
                                Layout.fillWidth: true
                                text: LocaleKeys.client
                            }

                            VisitorColumnHeader {
                                Layout.preferredWidth: AppThemes.visitorLocationWidth
                                text: LocaleKeys.location
                            }

                            VisitorColumnHeader {
                                Layout.preferredWidth: AppThemes.visitorPageWidth
                                text: LocaleKeys.currentPage
                            }

                            VisitorColumnHeader {
                                Layout.preferredWidth: AppThemes.visitorAboutWidth
                                text: LocaleKeys.aboutDialogs
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: AppThemes.dividerWidth
                            color: AppThemes.dividerColor
                        }

                        ListView {
                            objectName: "visitorRows"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            model: page.controller.visitors
                            ScrollBar.vertical: ScrollBar {}
                            delegate: VisitorRow {
                                width: ListView.view.width
                                controller: page.controller
                            }
                        }
                    }
                }
            }
        }
    }
}
