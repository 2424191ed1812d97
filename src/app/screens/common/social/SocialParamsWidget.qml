import QtQuick
import QtQuick.Controls.Material
import Parlora

// The marketplace listing of a chat that came through Avito: its name, and its address, which
// opens in the browser. Shows nothing for other chats.
Column {
    id: widget

    // The chat's external data (a map of texts), or null.
    property var params: null
    readonly property bool isAvito: params !== null && params !== undefined
                                    && params.integrationType === "avito"
    readonly property string name: isAvito && params.name ? String(params.name) : ""
    readonly property string url: isAvito && params.url ? String(params.url) : ""

    objectName: "socialParams"
    visible: name !== "" || url !== ""
    spacing: 0

    Row {
        visible: widget.name !== ""

        Label {
            text: LocaleKeys.listing + " "
            color: AppThemes.grey
            font.pixelSize: AppThemes.smallFontSize
        }

        Label {
            objectName: "listingName"
            text: widget.name
            textFormat: Text.PlainText
            font.pixelSize: AppThemes.smallFontSize
            font.weight: Font.Medium
            color: AppThemes.text
        }
    }

    Row {
        visible: widget.url !== ""

        Label {
            text: LocaleKeys.linkListing + " "
            color: AppThemes.grey
            font.pixelSize: AppThemes.smallFontSize
        }

        Label {
            objectName: "listingLink"
            text: widget.url
            textFormat: Text.PlainText
            font.pixelSize: AppThemes.smallFontSize
            font.weight: Font.Medium
            color: AppThemes.text
            Accessible.role: Accessible.Link
            Accessible.name: widget.url
            Accessible.onPressAction: UrlLauncher.openText(widget.url)

            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }

            TapHandler {
                onTapped: UrlLauncher.openText(widget.url)
            }
        }
    }
}
