pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The chat's messages grouped by day under sticky date pills, newest at the bottom, with the
// typing line under the newest message. Only the rows on screen are built, and they are
// reused while scrolling. The live conversation and the archived chat both draw their
// messages with it. Text can be selected across messages and copied.
ColumnLayout {
    id: root

    required property ConversationMessagesModel messages
    // One line per colleague or visitor typing; none in the archived chat.
    property var typingLines: []
    // A message offers editing (only where the list's model allows it).
    signal editRequested(string key)

    // Back to the newest message, and stay there.
    function jumpToNewest() {
        list.stickToEnd = true
        toEnd.restart()
    }

    spacing: 0

    // What is selected in the messages, kept by message key so scrolling keeps it.
    SelectionTransformer {
        id: messageSelection
        model: root.messages
        area: list
        onStarted: list.forceActiveFocus()
    }

    ListView {
        id: list

        Layout.fillWidth: true
        Layout.fillHeight: true
        objectName: "messageList"
        model: root.messages
        clip: true
        reuseItems: true
        spacing: 0
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: LocaleKeys.message

        ScrollBar.vertical: ScrollBar {}

        // Ctrl+C and Ctrl+A over the messages (the list takes the keyboard when the operator
        // starts a selection); a tap outside every text clears the selection.
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (event.matches(StandardKey.Copy)) {
                messageSelection.copy()
                event.accepted = true
            } else if (event.matches(StandardKey.SelectAll)) {
                messageSelection.selectAll()
                event.accepted = true
            }
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: (eventPoint) => {
                const hit = messageSelection.hitTest(list.mapToItem(null, eventPoint.position))
                if (hit.key === undefined)
                    messageSelection.clear()
            }
        }

        section.property: "dayLabel"
        section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
        // Made outside this file's bound components: Qt 6.4 cannot build a bound section
        // delegate ("Component is not ready").
        section.delegate: list.datePill
        readonly property Component datePill: Qt.createComponent("DatePill.qml")

        delegate: MessageBody {
            width: list.width - 2 * AppThemes.bubblePadding
            x: AppThemes.bubblePadding
            selection: messageSelection
            onEditRequested: (key) => root.editRequested(key)
        }

        // The list sticks to its end (the newest message) until the operator scrolls away, and
        // again once the operator scrolls back down or a new message arrives. Row
        // heights are known only once rows are built, so the end is sought again whenever the
        // content grows.
        property bool stickToEnd: true
        onMovementEnded: stickToEnd = list.atYEnd
        onCountChanged: if (list.stickToEnd) toEnd.restart()
        onHeightChanged: if (list.stickToEnd) toEnd.restart()
        onContentHeightChanged: if (list.stickToEnd) toEnd.restart()
        onVisibleChanged: if (list.visible && list.stickToEnd) toEnd.restart()

        Timer {
            id: toEnd
            interval: 0
            onTriggered: list.positionViewAtEnd()
        }
    }

    MessageTyping {
        Layout.fillWidth: true
        Layout.leftMargin: AppThemes.bubblePadding
        lines: root.typingLines
    }
}
