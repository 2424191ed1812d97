import QtQuick
import Parlora

// A text of the chat info panel that the operator can select and copy.
TextEdit {
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.PlainText
    font.pixelSize: AppThemes.workspaceSmallSize
    color: AppThemes.text
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
