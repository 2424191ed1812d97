pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The chips that choose one of the account's chat widgets, or all of them: a white card with
// its title over a row that scrolls sideways. A click reports the widget's id, or null for all.
Rectangle {
    id: card

    // One {"id": number, "label": "site - name"} per widget, in order.
    property var widgets: []
    // The chosen widget's id, or null for all.
    property var selectedId: null

    signal select(var id)

    objectName: "widgetSelector"
    implicitHeight: column.implicitHeight + 2 * AppThemes.widgetCardPadding
    radius: AppThemes.widgetCardRadius
    color: AppThemes.white
    Accessible.role: Accessible.Grouping
    Accessible.name: LocaleKeys.widgets

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: AppThemes.widgetCardPadding
        spacing: AppThemes.widgetCardPadding

        Label {
            text: LocaleKeys.widgets
            font.weight: Font.DemiBold
            font.pixelSize: AppThemes.workspaceBodySize
            color: AppThemes.text
        }

        Flickable {
            id: strip

            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.dateButtonHeight + AppThemes.widgetScrollBarSpace
            contentWidth: chips.implicitWidth
            contentHeight: height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.HorizontalFlick
            ScrollBar.horizontal: ScrollBar {
                policy: strip.contentWidth > strip.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            Row {
                id: chips

                spacing: AppThemes.widgetItemSpacing

                DButton {
                    objectName: "widgetAll"
                    height: AppThemes.dateButtonHeight
                    text: LocaleKeys.all
                    selected: card.selectedId === null || card.selectedId === undefined
                    Accessible.checkable: true
                    Accessible.checked: selected
                    onClicked: card.select(null)
                }

                Repeater {
                    model: card.widgets

                    delegate: DButton {
                        required property var modelData

                        objectName: "widget_" + modelData.id
                        height: AppThemes.dateButtonHeight
                        text: modelData.label
                        selected: card.selectedId === modelData.id
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onClicked: card.select(modelData.id)
                    }
                }
            }
        }
    }
}
