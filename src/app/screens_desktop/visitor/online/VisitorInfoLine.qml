import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One line of a visitor's cell: a small grey icon beside its text.
RowLayout {
    id: line

    property url icon
    property string text
    property color iconColor: AppThemes.grey
    property int weight: Font.Normal

    spacing: AppThemes.badgeGap * 2

    Image {
        Layout.alignment: Qt.AlignTop
        Layout.preferredWidth: AppThemes.visitorIconSize
        Layout.preferredHeight: AppThemes.visitorIconSize
        sourceSize.width: AppThemes.visitorIconSize
        sourceSize.height: AppThemes.visitorIconSize
        source: line.icon
        Accessible.ignored: true
    }

    Label {
        Layout.fillWidth: true
        text: line.text
        wrapMode: Text.Wrap
        color: AppThemes.black
        font.pixelSize: AppThemes.workspaceSmallSize
        font.weight: line.weight
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
