import QtQuick
import QtQuick.Controls
import Parlora

// The composer's multi-line input: the send mode's Enter rule, our own paste (files become
// attachments), dropped files, emoji in colour, and Backspace deleting a whole emoji.
TextArea {
    id: input

    objectName: "composerInput"

    required property DChatShowController controller
    signal sendRequested()

    // key_rules::Outcome
    readonly property int passOn: 0
    readonly property int insertLineBreak: 1
    readonly property int send: 2
    readonly property int pickFastMessage: 3
    readonly property int consume: 4
    readonly property int paste: 5

    placeholderText: LocaleKeys.writeMessage
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    selectByMouse: true
    font.pixelSize: AppThemes.messageTextSize
    background: null
    Accessible.name: LocaleKeys.writeMessage
    Accessible.role: Accessible.EditableText

    text: controller.commentText
    onTextChanged: if (controller.commentText !== text) controller.commentText = text

    EmojiHighlighter {
        document: input.textDocument
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Backspace && input.selectedText.length === 0) {
            const start = RichText.emojiStartBefore(input.text, input.cursorPosition)
            if (start >= 0) {
                input.remove(start, input.cursorPosition)
                event.accepted = true
            }
            return
        }
        switch (input.controller.keyOutcome(event.key, event.modifiers, true)) {
        case input.insertLineBreak:
            input.remove(input.selectionStart, input.selectionEnd)
            input.insert(input.cursorPosition, "\n")
            event.accepted = true
            break
        case input.send:
            input.sendRequested()
            event.accepted = true
            break
        case input.pickFastMessage:
            FastMessageControllers.pick(input.controller.chatKey)
            event.accepted = true
            break
        case input.consume:
            event.accepted = true
            break
        case input.paste:
            input.controller.checkPaste()
            event.accepted = true
            break
        default:
            break
        }
    }

    Connections {
        target: input.controller
        function onInsertText(text) {
            input.remove(input.selectionStart, input.selectionEnd)
            input.insert(input.cursorPosition, text)
        }
        function onEditTextSet(text) {
            input.cursorPosition = input.length
            input.forceActiveFocus()
        }
    }

    DropArea {
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (drop.hasUrls) {
                input.controller.dropUrls(drop.urls)
                drop.acceptProposedAction()
            }
        }
    }
}
