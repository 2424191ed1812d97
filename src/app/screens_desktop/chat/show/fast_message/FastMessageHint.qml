import QtQuick
import QtQuick.Layouts
import Parlora

// One key hint of the quick-replies header: the key icons, then what the key does.
RowLayout {
    id: hint

    property var icons: []
    property string text: ""

    spacing: AppThemes.messageGap
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Repeater {
        model: hint.icons
        delegate: Image {
            required property string modelData
            source: modelData
            sourceSize.width: AppThemes.quickHintIconSize
            sourceSize.height: AppThemes.quickHintIconSize
            opacity: 0.7
        }
    }
    Text {
        text: hint.text
        color: AppThemes.quickHint
        font.pixelSize: AppThemes.captionFontSize
    }
}
