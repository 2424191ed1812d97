import QtQuick
import QtQuick.Layouts
import Parlora

// The pane of one open chat: the message area with the composer below it, the edit banner and
// the quick-replies slot over the bottom of the message area, the chat info panel at the right;
// a loading indicator until the messages are in.
Item {
    id: root

    required property DChatShowController controller

    Accessible.role: Accessible.Pane
    Accessible.name: LocaleKeys.message

    LoadingIndicator {
        anchors.centerIn: parent
        visible: root.controller.loading && !root.controller.loadFailed
    }

    RaisedButton {
        anchors.centerIn: parent
        visible: root.controller.loadFailed
        text: LocaleKeys.retry
        Accessible.name: LocaleKeys.loadingError + ": " + LocaleKeys.retry
        onClicked: root.controller.reload()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: info.width + AppThemes.workspaceMargin
        visible: !root.controller.loading
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: AppThemes.messageArea
            radius: AppThemes.bubbleRadius

            MessageList {
                id: messageList
                anchors.fill: parent
                anchors.bottomMargin: editBanner.visible ? editBanner.height : 0
                messages: root.controller.messageList
                typingLines: root.controller.typingLines
                onEditRequested: (key) => root.controller.clickEditMessage(key)
            }
            MessageEditPopup {
                id: editBanner
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                controller: root.controller
                visible: root.controller.editMessageKey.length > 0 && root.controller.joined
            }
            FastMessageSlot {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                pane: root.controller
            }
        }

        ChatBottom {
            Layout.fillWidth: true
            controller: root.controller
        }
    }

    // Built with the pane (its information is loaded as it opens); it goes with the pane.
    DChatInfoPage {
        id: info
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: AppThemes.infoPanelWidth
        visible: !root.controller.loading
        infoController: DChatInfoControllers.forConversation(root.controller)
    }

    SendEmailModal {
        id: emailQuestion
        onAnswered: (mail) => root.controller.answerEmail(mail)
    }
    Connections {
        target: root.controller
        function onAskEmail() { emailQuestion.open() }
        function onJumpToNewest() { messageList.jumpToNewest() }
    }

    // A chat opened to be joined is joined once the pane has been drawn (once per controller).
    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            root.controller.firstFrameDrawn()
        }
    }
}
