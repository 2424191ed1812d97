import QtQuick
import QtQuick.Controls.Material
import Parlora

// A column title of the visitors table.
Label {
    color: AppThemes.grey
    font.pixelSize: AppThemes.workspaceCaptionSize
    elide: Text.ElideRight
    Accessible.role: Accessible.ColumnHeader
    Accessible.name: text
}
