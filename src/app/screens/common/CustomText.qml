import QtQuick
import Parlora

// Message text: web and e-mail addresses (and phone numbers with `phoneLinks`) as underlined
// links in the text's own colour, emoji as pictures. A tap on a link opens it; a long press
// copies it (Linux has no share sheet). Given a `selection`, the text takes part in that
// selection across messages as the message `selectionKey`: a press starts it, a drag extends
// it over other messages, a double click takes a word and a triple click a line.
Item {
    id: root

    property string text
    property color color: AppThemes.text
    property bool phoneLinks: false
    property alias font: label.font
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias hoveredLink: label.hoveredLink
    property SelectionTransformer selection: null
    property string selectionKey
    readonly property int selectionFrom: root.selection && root.selection.revision >= 0
                                         ? root.selection.selectionStart(root.selectionKey) : -1
    readonly property int selectionTo: root.selection && root.selection.revision >= 0
                                       ? root.selection.selectionEnd(root.selectionKey) : -1
    // A long press copied a link.
    signal linkCopied(string text)

    // The offset in `text` under a point of this item (a picture counts as its emoji).
    function sourceOffsetAt(x, y) {
        const position = label.positionAt(x - label.x, y - label.y)
        return root.selection ? root.selection.sourceOffset(root.text, false, root.phoneLinks,
                                                            position) : position
    }

    // Draws the range. Selecting in a rich-text document reports its text as changed, which
    // calls this again: `showing` stops that loop.
    property bool showing: false
    function showSelection() {
        if (root.showing)
            return
        root.showing = true
        if (root.selectionFrom < 0)
            label.deselect()
        else
            label.select(root.selection.documentPosition(root.text, false, root.phoneLinks,
                                                         root.selectionFrom),
                         root.selection.documentPosition(root.text, false, root.phoneLinks,
                                                         root.selectionTo))
        root.showing = false
    }

    function copyLinkAt(x, y, scenePoint) {
        const link = label.linkAt(x, y)
        if (link.length > 0) {
            root.linkCopied(RichText.copyLink(link))
            OverlayFeedback.showPopover(LocaleKeys.linkCopied, scenePoint)
        }
    }

    onSelectionFromChanged: root.showSelection()
    onSelectionToChanged: root.showSelection()

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    TextEdit {
        id: label
        width: root.width
        readOnly: true
        selectByMouse: false
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        textFormat: TextEdit.RichText
        color: root.color
        selectionColor: AppThemes.messageSelection
        selectedTextColor: AppThemes.text
        text: RichText.toHtml(root.text, false, root.phoneLinks, root.color)
        // A reused row gets another message: its range is drawn on the new text.
        onTextChanged: root.showSelection()

        HoverHandler {
            enabled: root.selection === null
            cursorShape: label.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        TapHandler {
            enabled: root.selection === null
            acceptedButtons: Qt.LeftButton
            longPressThreshold: 0.51
            onTapped: (eventPoint) => {
                const link = label.linkAt(eventPoint.position.x, eventPoint.position.y)
                if (link.length > 0)
                    RichText.openLink(link)
            }
            onLongPressed: root.copyLinkAt(point.position.x, point.position.y,
                                           label.mapToItem(null, point.position))
        }
    }

    MouseArea {
        id: selecting

        property bool dragged: false
        property point pressedAt
        property real doubleClickedAt: 0

        anchors.fill: label
        enabled: root.selection !== null
        acceptedButtons: Qt.LeftButton
        cursorShape: label.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.IBeamCursor
        hoverEnabled: true
        preventStealing: true
        pressAndHoldInterval: 510

        onPressed: (mouse) => {
            selecting.dragged = false
            selecting.pressedAt = Qt.point(mouse.x, mouse.y)
            const offset = root.sourceOffsetAt(mouse.x, mouse.y)
            if (Date.now() - selecting.doubleClickedAt < Qt.styleHints.mouseDoubleClickInterval) {
                selecting.doubleClickedAt = 0
                root.selection.selectParagraph(root.selectionKey, offset)
            } else {
                root.selection.press(root.selectionKey, offset)
            }
        }
        onPositionChanged: (mouse) => {
            if (!selecting.pressed || !(mouse.buttons & Qt.LeftButton))
                return
            // A hand that shakes a little still clicks (a link opens); beyond that it drags.
            if (!selecting.dragged
                    && Math.abs(mouse.x - selecting.pressedAt.x) < Qt.styleHints.startDragDistance
                    && Math.abs(mouse.y - selecting.pressedAt.y) < Qt.styleHints.startDragDistance)
                return
            selecting.dragged = true
            const hit = root.selection.hitTest(selecting.mapToItem(null, mouse.x, mouse.y))
            if (hit.key !== undefined)
                root.selection.extend(hit.key, hit.offset)
        }
        onDoubleClicked: (mouse) => {
            root.selection.selectWord(root.selectionKey, root.sourceOffsetAt(mouse.x, mouse.y))
            selecting.doubleClickedAt = Date.now()
        }
        onClicked: (mouse) => {
            if (selecting.dragged)
                return
            const link = label.linkAt(mouse.x, mouse.y)
            if (link.length > 0)
                RichText.openLink(link)
        }
        onPressAndHold: (mouse) => {
            if (!selecting.dragged)
                root.copyLinkAt(mouse.x, mouse.y, selecting.mapToItem(null, mouse.x, mouse.y))
        }
    }
}
