import QtQuick
import QtQuick.Controls
import Parlora

// The composer's emoji menu: a picker made afresh each time it opens (so it reads the recents
// then) that puts picks into `textInput`. Once closed, a pick still on its way does nothing.
Popup {
    id: root

    // The TextEdit or TextArea that picks go into.
    property Item textInput
    // The picker's view while the menu is open.
    property DefaultEmojiPickerView view: null

    padding: 0
    width: AppThemes.emojiPickerSize
    height: AppThemes.emojiPickerSize
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    onAboutToShow: {
        const picker = pickerComponent.createObject(root, { textController: root.textInput })
        root.view = viewComponent.createObject(content, {
            picker: picker, width: content.width, height: content.height
        })
    }
    onAboutToHide: if (root.view) root.view.picker.active = false
    onClosed: {
        if (!root.view)
            return
        // The view goes first, so that none of its bindings outlives the picker.
        const picker = root.view.picker
        root.view.destroy()
        root.view = null
        picker.destroy()
    }

    Item {
        id: content
        anchors.fill: parent
    }
    Component {
        id: pickerComponent
        EmojiPicker {}
    }
    Component {
        id: viewComponent
        DefaultEmojiPickerView {}
    }
}
