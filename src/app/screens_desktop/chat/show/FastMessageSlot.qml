import QtQuick
import QtQuick.Layouts
import Parlora

// Where the quick-replies panel opens over the bottom of the message area ("/" as the first
// character, or the toggle). The replies themselves are not listed yet: the bar says so.
Rectangle {
    id: slot

    implicitHeight: column.implicitHeight + 2 * AppThemes.bubblePadding
    color: AppThemes.white
    Accessible.role: Accessible.Pane
    Accessible.name: "Быстрые ответы"

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: AppThemes.divider
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: AppThemes.bubblePadding
        spacing: AppThemes.messageGap

        Text {
            text: "Быстрые ответы"
            font.bold: true
            font.pixelSize: AppThemes.messageSmallSize
            color: AppThemes.text
        }
        Text {
            text: LocaleKeys.noData
            font.pixelSize: AppThemes.messageSmallSize
            color: AppThemes.grey
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
