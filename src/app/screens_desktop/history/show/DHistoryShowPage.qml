import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One finished chat of the history, put over the history list (which waits below unchanged):
// the back button, then the chat's messages in a white card, drawn as in a live conversation
// but read-only, with the continue button under them for a messenger chat, and the chat info
// panel at the right. A load that failed says so, with a retry (and no panel); the back button
// is always there. The controller may go a moment before the page does (the section navigator
// drops a popped page after its controller), hence the guarded bindings.
Page {
    id: page

    property int chatId
    required property DHomeController homeController
    required property DHistoryShowController controller

    objectName: "DHistoryShowPage"
    background: null
    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.chatHistory + " #" + chatId

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: AppThemes.workspaceMargin
        spacing: AppThemes.workspaceMargin / 2

        // The back bar.
        DButton {
            objectName: "historyBack"
            Layout.preferredWidth: AppThemes.pillHeight
            Layout.preferredHeight: AppThemes.pillHeight
            leftPadding: (AppThemes.pillHeight - AppThemes.menuIconSize) / 2
            rightPadding: leftPadding
            color: AppThemes.accent
            hoverColor: AppThemes.primary
            Accessible.name: LocaleKeys.chatHistory
            onClicked: page.homeController.popRoute()

            contentItem: Image {
                source: "qrc:/assets/icons/arrow_back_light.svg"
                sourceSize.width: AppThemes.menuIconSize
                sourceSize.height: AppThemes.menuIconSize
                fillMode: Image.PreserveAspectFit
                Accessible.ignored: true
            }
        }

        // The body: waiting, the failure, or the chat.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadingIndicator {
                anchors.centerIn: parent
                visible: page.controller?.firstLoad ?? false
            }

            ColumnLayout {
                objectName: "archiveLoadFailed"
                anchors.centerIn: parent
                visible: page.controller?.loadFailed ?? false
                spacing: AppThemes.workspaceMargin / 2

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: LocaleKeys.loadingError
                    color: AppThemes.grey
                    font.pixelSize: AppThemes.placeholderFontSize
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: LocaleKeys.tryLater
                    color: AppThemes.grey
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                DButton {
                    objectName: "archiveRetry"
                    Layout.alignment: Qt.AlignHCenter
                    text: LocaleKeys.retry
                    Accessible.name: LocaleKeys.loadingError + ": " + LocaleKeys.retry
                    onClicked: page.controller.reload()
                }
            }

            // The chat: the message card, and the info panel at its right.
            Item {
                anchors.fill: parent
                visible: page.controller?.loaded ?? false

                // The message card, with the continue strip at its foot.
                Rectangle {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.right: infoPanel.left
                    anchors.rightMargin: infoPanel.active ? AppThemes.workspaceMargin : 0
                    color: AppThemes.messageArea
                    radius: AppThemes.bubbleRadius

                    // Anchored rather than laid out: a layout inside a parent that turns
                    // visible in the same change does not place a child that turns visible
                    // with it (Qt 6.4).
                    MessageList {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.bottom: continueStrip.top
                        anchors.topMargin: AppThemes.bubbleRadius / 2
                        anchors.bottomMargin: continueStrip.visible ? 0 : AppThemes.bubbleRadius / 2
                        messages: page.controller?.messageList ?? null
                    }

                    ContinueChatButton {
                        id: continueStrip
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: visible ? implicitHeight : 0
                        visible: page.controller?.showContinue ?? false
                        onClicked: page.controller.createIntegrationChat()
                    }
                }

                // The chat info panel in history mode, on this view's own store; it exists
                // only once the chat has loaded.
                Item {
                    id: infoPanel
                    readonly property bool active: (page.controller?.infoController ?? null) !== null
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: active ? AppThemes.infoPanelWidth : 0

                    Repeater {
                        model: infoPanel.active ? [page.controller.infoController] : []
                        delegate: DChatInfoPage {
                            required property DChatInfoController modelData
                            anchors.fill: parent
                            infoController: modelData
                        }
                    }
                }
            }
        }
    }
}
