import QtQuick
import QtQuick.Controls.Material
import Parlora

// A flat pill button as wide as it is given: the selected colour while selected, the hover
// colour under the pointer, else its base colour; white text on the first two, black
// otherwise. Always enabled; a click reports `clicked()`.
AbstractButton {
    id: button

    property bool selected: false
    property real borderRadius: 45
    property color hoverColor: AppThemes.accent
    property color color: AppThemes.pageBackground
    property color selectedColor: AppThemes.primary
    readonly property color fillColor: selected ? selectedColor : hovered ? hoverColor : color
    readonly property color foreground: selected || hovered ? AppThemes.white : AppThemes.black

    objectName: "dButton"
    implicitHeight: 34
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: 12
    rightPadding: 12
    topPadding: 2
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        objectName: "dButtonBackground"
        radius: Math.min(button.borderRadius, button.height / 2)
        color: button.fillColor
    }

    contentItem: Text {
        objectName: "dButtonText"
        text: button.text
        color: button.foreground
        font.pixelSize: AppThemes.captionFontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        lineHeight: 1.08
    }
}
