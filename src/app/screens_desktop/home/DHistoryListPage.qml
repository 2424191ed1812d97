import QtQuick
import Parlora

// The chat history section; its screen comes later.
SectionPlaceholder {
    objectName: "DHistoryListPage"
    heading: LocaleKeys.chatHistory
}
