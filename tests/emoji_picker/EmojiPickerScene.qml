import QtQuick
import QtQuick.Controls
import Parlora

// The picker beside a text input, as the composer shows it.
ApplicationWindow {
    width: 320
    height: 380
    visible: true
    color: AppThemes.white

    TextEdit {
        id: input
        objectName: "input"
        x: 10
        y: 330
        width: 300
        height: 40
        text: "Hi "
    }

    DefaultEmojiPickerView {
        objectName: "pickerView"
        x: 10
        y: 10
        width: AppThemes.emojiPickerSize
        height: AppThemes.emojiPickerSize
        picker: EmojiPicker {
            objectName: "picker"
            textController: input
        }
    }
}
