import QtQuick
import QtQuick.Layouts
import Parlora

// A cell text of the lead table: plain, selectable, or an underlined link that opens its
// address (only the addresses the model allowed) with the pointer cursor.
TextEdit {
    id: cell

    // The address a click opens; "" for none.
    property string link
    property bool selectable: false

    Layout.alignment: Qt.AlignTop
    leftPadding: AppThemes.chatRowPadding
    rightPadding: AppThemes.chatRowPadding
    readOnly: true
    selectByMouse: selectable
    wrapMode: TextEdit.Wrap
    color: AppThemes.grey
    font.pixelSize: AppThemes.workspaceSmallSize
    font.underline: link !== ""
    activeFocusOnPress: selectable
    Accessible.role: link !== "" ? Accessible.Link : Accessible.StaticText
    Accessible.name: text

    HoverHandler {
        enabled: cell.link !== ""
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        enabled: cell.link !== ""
        onTapped: UrlLauncher.open(cell.link)
    }
}
