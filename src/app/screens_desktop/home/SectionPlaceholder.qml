import QtQuick
import QtQuick.Controls.Material
import Parlora

// The page of a section whose screen is not part of this build yet: its title, and nothing
// that pretends to work.
Page {
    id: placeholder

    property string heading

    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: heading

    Label {
        anchors.centerIn: parent
        text: placeholder.heading
        color: AppThemes.grey
        font.pixelSize: AppThemes.placeholderFontSize
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
