import QtQuick
import Parlora

// Message text: web and e-mail addresses (and phone numbers with `phoneLinks`) as underlined
// links in the text's own colour, emoji as pictures. A tap on a link opens it; a long press
// copies it (Linux has no share sheet).
Item {
    id: root

    property string text
    property color color: AppThemes.text
    property bool phoneLinks: false
    property alias font: label.font
    property alias horizontalAlignment: label.horizontalAlignment
    readonly property alias hoveredLink: label.hoveredLink
    // A long press copied a link.
    signal linkCopied(string text)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Text {
        id: label
        width: root.width
        wrapMode: Text.Wrap
        textFormat: Text.RichText
        color: root.color
        text: RichText.toHtml(root.text, false, root.phoneLinks, root.color)

        HoverHandler {
            cursorShape: label.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            longPressThreshold: 0.51
            onTapped: (eventPoint) => {
                const link = label.linkAt(eventPoint.position.x, eventPoint.position.y)
                if (link.length > 0)
                    RichText.openLink(link)
            }
            onLongPressed: {
                const link = label.linkAt(point.position.x, point.position.y)
                if (link.length > 0) {
                    root.linkCopied(RichText.copyLink(link))
                    OverlayFeedback.showPopover(LocaleKeys.linkCopied,
                                                label.mapToItem(null, point.position))
                }
            }
        }
    }
}
