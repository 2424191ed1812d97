pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Parlora

// The row of page buttons under a paged list: arrows, the first page, the pages around the
// current one and the last page. A click reports the chosen page through `change`.
Row {
    id: paginator

    property int page: 1
    property int total: 0

    signal change(int page)

    objectName: "paginator"
    spacing: AppThemes.paginatorSpacing

    PaginatorWindow {
        id: window

        page: paginator.page
        total: paginator.total
    }

    Repeater {
        model: window.buttons

        delegate: AbstractButton {
            id: button

            required property var modelData
            readonly property string kind: modelData.kind
            readonly property bool current: modelData.current

            objectName: "pageButton_" + text
            width: AppThemes.paginatorButtonSize
            height: AppThemes.paginatorButtonSize
            enabled: modelData.enabled
            hoverEnabled: enabled
            text: kind === "page" ? String(modelData.page)
                                  : kind === "gap" ? "..." : kind === "previous" ? "‹" : "›"
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.checkable: kind === "page"
            Accessible.checked: current
            onClicked: paginator.change(modelData.page)

            HoverHandler {
                cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            }

            background: Rectangle {
                radius: width / 2
                color: button.current ? AppThemes.primary
                                      : button.hovered ? AppThemes.rowUnread
                                                       : AppThemes.pageBackground
            }

            contentItem: Label {
                text: button.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: button.current ? AppThemes.white : AppThemes.black
                opacity: button.enabled || button.current || button.kind === "gap" ? 1 : 0.4
                font.pixelSize: button.kind === "page" || button.kind === "gap"
                                ? AppThemes.captionFontSize : AppThemes.paginatorChevronSize
            }
        }
    }
}
