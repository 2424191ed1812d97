pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Parlora

// The history's rows: the shared chat rows in history mode, at least the history's row width
// (narrower, they scroll sideways). While a page loads the indicator stands in for them; an
// empty answer shows nothing.
Flickable {
    id: rows

    required property DHistoryListController controller
    readonly property real rowWidth: Math.max(width, AppThemes.historyRowsMinWidth)

    objectName: "historyRows"
    clip: true
    contentWidth: rowWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.horizontal: ScrollBar {}

    LoadingIndicator {
        anchors.centerIn: parent
        visible: rows.controller.loading
    }

    ListView {
        objectName: "historyList"
        width: rows.rowWidth
        height: rows.height
        visible: !rows.controller.loading
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        model: rows.controller.chats
        ScrollBar.vertical: ScrollBar {}

        delegate: ChatItem {
            width: rows.rowWidth
            historyMode: true
            onTapped: (key) => rows.controller.openChat(key)
        }
    }
}
