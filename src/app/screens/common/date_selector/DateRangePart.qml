import QtQuick
import Parlora

// One of the three joined buttons of the date range: a chevron rounded on the outer side, or
// the range text with square corners. Never shown as selected.
DButton {
    id: part

    enum Side { Left, Middle, Right }

    property int side: DateRangePart.Side.Middle
    readonly property bool chevron: side !== DateRangePart.Side.Middle

    height: AppThemes.dateButtonHeight
    leftPadding: chevron ? AppThemes.dateChevronPadding : AppThemes.dateButtonPadding
    rightPadding: chevron ? AppThemes.dateChevronPadding : AppThemes.dateButtonPadding

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: part.side === DateRangePart.Side.Middle ? 0 : height / 2
            color: part.fillColor
        }

        // Squares the side that joins the next part.
        Rectangle {
            visible: part.side !== DateRangePart.Side.Middle
            width: parent.width / 2
            height: parent.height
            x: part.side === DateRangePart.Side.Left ? parent.width / 2 : 0
            color: part.fillColor
        }
    }

    contentItem: Text {
        text: part.text
        color: part.foreground
        font.pixelSize: part.chevron ? AppThemes.dateChevronSize : AppThemes.captionFontSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
