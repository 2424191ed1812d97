import QtQuick
import QtQuick.Controls.Material
import Parlora

// A small grey column caption.
Label {
    leftPadding: AppThemes.chatRowPadding
    color: AppThemes.grey
    elide: Text.ElideRight
    font.pixelSize: AppThemes.workspaceCaptionSize
    Accessible.role: Accessible.ColumnHeader
    Accessible.name: text
}
