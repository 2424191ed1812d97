import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The archived chat, put over the history list. Its screen comes with the conversation view;
// until then the page names the chat and leads back to the list, which waits below unchanged.
Page {
    id: page

    property int chatId
    required property DHomeController homeController

    objectName: "DHistoryShowPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.chatHistory + " #" + chatId

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin

        DButton {
            objectName: "historyBack"
            Layout.preferredWidth: AppThemes.pillHeight
            Layout.preferredHeight: AppThemes.pillHeight
            leftPadding: (AppThemes.pillHeight - AppThemes.menuIconSize) / 2
            rightPadding: leftPadding
            Accessible.name: LocaleKeys.chatHistory
            onClicked: page.homeController.popRoute()

            contentItem: Image {
                source: "qrc:/assets/icons/arrow_back.svg"
                sourceSize.width: AppThemes.menuIconSize
                sourceSize.height: AppThemes.menuIconSize
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: page.Accessible.name
            color: AppThemes.grey
            font.pixelSize: AppThemes.placeholderFontSize
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
