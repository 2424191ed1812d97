pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Parlora

// The composer under the message area: a join button for an operator who has not joined the
// chat, else the input row (quick replies, input, emoji, attach, send) with the waiting
// attachments above it.
Rectangle {
    id: root

    required property DChatShowController controller
    // The e-mail question (the page shows it over the whole pane).
    signal emailQuestion()

    color: AppThemes.messageArea
    implicitHeight: root.controller.joined ? composer.implicitHeight + 2 * AppThemes.bubblePadding
                                           : joinButton.implicitHeight + 2 * AppThemes.bubblePadding

    function focusInput() { input.forceActiveFocus() }

    RaisedButton {
        id: joinButton
        objectName: "joinButton"
        visible: !root.controller.joined
        anchors.centerIn: parent
        text: LocaleKeys.joinToChat
        iconSource: "qrc:/assets/icons/dialog_connect_light.svg"
        onClicked: root.controller.connectChatFromScreen()
    }

    ColumnLayout {
        id: composer
        visible: root.controller.joined
        anchors.fill: parent
        anchors.margins: AppThemes.bubblePadding
        spacing: AppThemes.messageGap

        ListView {
            id: strip
            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.attachmentStripHeight
            visible: count > 0
            orientation: ListView.Horizontal
            spacing: AppThemes.bubblePadding
            clip: true
            model: root.controller.attachments
            ScrollBar.horizontal: ScrollBar {}
            delegate: Item {
                id: tile
                required property int index
                required property string name
                required property string path
                required property string type
                required property string error
                required property real progress
                required property string icon
                width: type === "image" ? AppThemes.attachmentThumb : AppThemes.attachmentThumb - AppThemes.bubblePadding
                height: AppThemes.attachmentThumb
                Accessible.role: Accessible.Graphic
                Accessible.name: tile.name

                Image {
                    anchors.fill: parent
                    source: tile.type === "image" ? "file://" + tile.path : ""
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: AppThemes.attachmentThumb
                    asynchronous: true
                    visible: tile.type === "image"
                }
                // A document: the icon of its extension over its name (the name alone while
                // the icon cannot be had).
                Rectangle {
                    anchors.fill: parent
                    visible: tile.type !== "image"
                    radius: AppThemes.bubbleRadius
                    color: AppThemes.bubbleVisitor
                    border.color: tile.error.length > 0 ? AppThemes.errorRed : "transparent"
                    Column {
                        anchors.fill: parent
                        anchors.margins: AppThemes.messageGap
                        spacing: AppThemes.messageGap / 2
                        topPadding: docIcon.visible ? AppThemes.messageGap : 0
                        Image {
                            id: docIcon
                            objectName: "attachmentIcon"
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: AppThemes.fileIconWidth
                            height: AppThemes.fileIconHeight
                            source: tile.icon
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            visible: status === Image.Ready
                        }
                        Text {
                            width: parent.width
                            // undefined resets the height to the text's own (reading implicitHeight here
                            // would loop: an elided text's implicit height follows its height).
                            height: docIcon.visible ? undefined : parent.height
                            text: tile.name
                            wrapMode: docIcon.visible ? Text.NoWrap : Text.Wrap
                            elide: Text.ElideMiddle
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: AppThemes.messageInfoSize
                            color: AppThemes.text
                        }
                    }
                }
                // How far the file has gone up while it is sent.
                Rectangle {
                    objectName: "uploadProgress"
                    visible: tile.progress >= 0
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: AppThemes.messageGap
                    height: AppThemes.messageGap
                    radius: height / 2
                    color: AppThemes.lightBorder
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: tile.name + " " + Math.round(Math.max(tile.progress, 0) * 100) + "%"
                    Rectangle {
                        objectName: "uploadProgressDone"
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: parent.width * Math.max(tile.progress, 0)
                        radius: parent.radius
                        color: AppThemes.accent
                    }
                }
                RoundButton {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    width: AppThemes.composerButtonSize * 0.6
                    height: width
                    padding: 0
                    icon.source: "qrc:/assets/icons/dialog_close.svg"
                    icon.width: width * 0.6
                    icon.height: width * 0.6
                    Accessible.name: LocaleKeys.cancel + " " + tile.name
                    onClicked: root.controller.attachments.removeAt(tile.index)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: AppThemes.bubblePadding

            ToolButton {
                id: quickToggle
                Layout.preferredWidth: AppThemes.composerButtonSize
                Layout.preferredHeight: AppThemes.composerButtonSize
                icon.source: "qrc:/assets/icons/quick-answers.svg"
                icon.color: root.controller.showFastMessages ? AppThemes.white : AppThemes.grey
                background: Rectangle {
                    radius: AppThemes.bubbleRadius / 2
                    color: root.controller.showFastMessages ? AppThemes.composerButtonActive
                                                            : AppThemes.composerButton
                }
                Accessible.name: "Быстрые ответы"
                onClicked: root.controller.toggleFastMessageWidget()
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.maximumHeight: input.font.pixelSize * 1.4 * 7 + input.topPadding + input.bottomPadding
                Layout.preferredHeight: input.implicitHeight

                ComposerInput {
                    id: input
                    controller: root.controller
                    onSendRequested: root.sendPressed()
                }
            }

            ToolButton {
                id: emojiButton
                Layout.preferredWidth: AppThemes.composerButtonSize
                Layout.preferredHeight: AppThemes.composerButtonSize
                icon.source: "qrc:/assets/icons/smile.svg"
                icon.color: emojiMenu.visible ? AppThemes.accent : AppThemes.grey
                Accessible.name: "Emoji"
                onClicked: emojiMenu.visible ? emojiMenu.close() : emojiMenu.open()

                EmojiPickerPopup {
                    id: emojiMenu
                    textInput: input
                    x: emojiButton.width - width
                    y: -height
                }
            }

            ToolButton {
                id: attachButton
                visible: root.controller.editMessageKey.length === 0
                Layout.preferredWidth: AppThemes.composerButtonSize
                Layout.preferredHeight: AppThemes.composerButtonSize
                icon.source: "qrc:/assets/icons/attach.svg"
                icon.color: AppThemes.grey
                Accessible.name: LocaleKeys.file
                onClicked: fileDialog.open()

                Rectangle {
                    visible: strip.count > 0
                    anchors.top: parent.top
                    anchors.right: parent.right
                    width: Math.max(height, badge.implicitWidth + AppThemes.messageGap)
                    height: AppThemes.composerButtonSize * 0.45
                    radius: height / 2
                    color: AppThemes.errorRed
                    Text {
                        id: badge
                        anchors.centerIn: parent
                        text: strip.count
                        color: AppThemes.white
                        font.pixelSize: AppThemes.messageInfoSize
                    }
                }
            }

            SendBtn {
                mailIcon: root.controller.mailIcon
                sendType: root.controller.sendType
                onTapped: root.sendPressed()
                onSendTypeChosen: (mode) => root.controller.saveSendType(mode)
            }
        }
    }

    FileDialog {
        id: fileDialog
        fileMode: FileDialog.OpenFiles
        nameFilters: ["(*.txt *.pdf *.xls *.xlsx *.csv *.doc *.docx *.zip *.rar *.mp4 *.png *.jpg *.gif)"]
        onAccepted: root.controller.pickFiles(selectedFiles)
    }

    function sendPressed() { root.controller.sendEvent() }
}
