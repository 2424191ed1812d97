import QtQuick
import Parlora

// A system message by its sub-kind: notices as text with links, the rating with its picture,
// the visitor's introduction with clickable e-mail, phone and address, the payment link.
// Blocking, unblocking and the automatic endings show an empty bubble.
Column {
    id: root

    property string subType
    property string text
    property var attributes: ({})
    property bool operatorSide: false

    // Its parts are as wide as the column, so a column's implicit width only echoes its own
    // width: this is the width of the widest shown part's text. The introduction card's rich
    // text is laid out at the width it is given, so it asks for the widest bubble instead.
    readonly property bool fillsWidth: introduction.visible
    readonly property real naturalWidth: {
        if (fillsWidth)
            return 0
        let widest = 0
        for (let i = 0; i < children.length; ++i)
            if (children[i].visible)
                widest = Math.max(widest, children[i].implicitWidth)
        return widest
    }

    readonly property bool notice: subType === "open_window" || subType === "close_window"
        || subType === "close_chat" || subType === "not_require_answer"
        || subType === "start_download" || subType === "text" || subType === "auto_reply"

    CustomText {
        width: root.width
        visible: root.notice
        text: !visible ? "" : root.subType === "auto_reply"
                              ? SystemMessageText.decodeEntities(root.text) : root.text
        phoneLinks: true
        color: root.operatorSide ? AppThemes.white : AppThemes.grey
        font.pixelSize: AppThemes.messageSmallSize
    }

    Text {
        width: root.width
        visible: root.subType === "rating"
        text: visible ? root.text : ""
        color: AppThemes.grey
        wrapMode: Text.Wrap
    }
    Image {
        visible: root.subType === "rating"
        height: AppThemes.ratingImageHeight
        fillMode: Image.PreserveAspectFit
        source: visible ? (root.attributes.imageUrl || "") : ""
        asynchronous: true
    }

    Text {
        id: introduction
        width: root.width
        visible: root.subType === "introduction"
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        color: AppThemes.grey
        text: visible ? SystemMessageText.introductionHtml(root.attributes) : ""
        onLinkActivated: (link) => RichText.openLink(link)
        HoverHandler {
            cursorShape: introduction.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
        }
    }

    Text {
        visible: root.subType === "pay_link"
        text: LocaleKeys.invoice + ":"
        color: AppThemes.text
    }
    Text {
        visible: root.subType === "pay_link"
        text: visible ? (root.attributes.title || "") : ""
        font.bold: true
        color: AppThemes.text
    }
    Text {
        visible: root.subType === "pay_link"
        textFormat: Text.StyledText
        color: AppThemes.text
        text: !visible ? "" : LocaleKeys.summ + ": <b>"
              + SystemMessageText.escape((root.attributes.amount || "") + " "
                                         + (root.attributes.currencyText || "")) + "</b>"
    }
}
