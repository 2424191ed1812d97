import QtQuick
import Parlora

// The archived-chat view; its screen comes later.
SectionPlaceholder {
    property int chatId

    objectName: "DHistoryShowPage"
    heading: LocaleKeys.chatHistory + " #" + chatId
}
