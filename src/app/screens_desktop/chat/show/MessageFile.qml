import QtQuick
import QtQuick.Layouts
import Parlora

// A file or audio message: its icon, name and size; a tap opens the file's address.
RowLayout {
    id: root

    property string filename
    property string iconUrl
    property string sizeText
    property string url
    property color textColor: AppThemes.text

    spacing: AppThemes.bubblePadding
    Accessible.role: Accessible.Link
    Accessible.name: root.filename

    Image {
        Layout.preferredWidth: AppThemes.fileIconWidth
        Layout.preferredHeight: AppThemes.fileIconHeight
        source: root.iconUrl
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Text {
            Layout.fillWidth: true
            text: root.filename
            elide: Text.ElideRight
            color: root.textColor
            font.pixelSize: AppThemes.messageTextSize
        }
        Text {
            visible: root.sizeText.length > 0
            text: root.sizeText
            color: root.textColor
            font.pixelSize: AppThemes.messageInfoSize
        }
    }
    TapHandler {
        onTapped: RichText.openLink(root.url)
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
