pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The chat's messages grouped by day under sticky date pills, newest at the bottom, with the
// typing line under the newest message. Only the rows on screen are built, and they are
// reused while scrolling.
ColumnLayout {
    id: root

    required property DChatShowController controller

    spacing: 0

    ListView {
        id: list

        Layout.fillWidth: true
        Layout.fillHeight: true
        objectName: "messageList"
        model: root.controller.messageList
        clip: true
        reuseItems: true
        spacing: 0
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: LocaleKeys.message

        ScrollBar.vertical: ScrollBar {}

        section.property: "dayLabel"
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        section.delegate: DatePill {
            width: list.width
        }

        delegate: MessageBody {
            width: list.width - 2 * AppThemes.bubblePadding
            x: AppThemes.bubblePadding
            onEditRequested: (key) => root.controller.clickEditMessage(key)
        }

        // The newest message stays in view when one arrives while the list shows the end.
        property bool atEnd: true
        onMovementEnded: atEnd = list.atYEnd
        onCountChanged: if (list.atEnd) toEnd.restart()
        onHeightChanged: if (list.atEnd) toEnd.restart()
        onVisibleChanged: if (list.visible && list.atEnd) toEnd.restart()

        Timer {
            id: toEnd
            interval: 0
            onTriggered: list.positionViewAtEnd()
        }
        Connections {
            target: root.controller
            function onJumpToNewest() {
                list.atEnd = true
                toEnd.restart()
            }
        }
    }

    MessageTyping {
        Layout.fillWidth: true
        Layout.leftMargin: AppThemes.bubblePadding
        lines: root.controller.typingLines
    }
}
