import QtQuick
import QtQuick.Layouts
import Parlora

// One message of the list: a centred note for "joined" and "left", otherwise a bubble on the
// operator's side (right, blue) or the visitor's (left, light), with the sender's name and
// avatar on the first message of a run and the time and read mark on the last.
Item {
    id: root

    objectName: "messageBody"

    required property string key
    required property string type
    required property string subType
    required property string text
    required property bool showTitle
    required property bool showInfo
    required property bool isMine
    required property bool operatorSide
    required property string senderName
    required property string senderPhoto
    required property string position
    required property string timeText
    required property string readMark
    required property bool canEdit
    required property bool autoInvitation
    required property string preview
    required property string url
    required property string filename
    required property string iconUrl
    required property string fileSizeText
    required property string targetName
    required property var attributes
    // The selection across the list's messages that this message's text takes part in.
    property SelectionTransformer selection: null
    // Starts editing this message (only where the list offers editing).
    signal editRequested(string key)

    readonly property bool note: type === "joined" || type === "left"
    readonly property color bubbleColor: operatorSide ? AppThemes.bubbleOperator
                                         : (type === "system" || type === "invitation")
                                           ? AppThemes.bubbleNotice : AppThemes.bubbleVisitor
    readonly property color textColor: operatorSide ? AppThemes.white : AppThemes.text

    implicitHeight: note ? noteColumn.implicitHeight + AppThemes.runGap
                         : bubbleColumn.implicitHeight + (showTitle ? AppThemes.runGap : AppThemes.messageGap)

    // Joined and left.
    ColumnLayout {
        id: noteColumn
        visible: root.note
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 2
        Avatar {
            Layout.alignment: Qt.AlignHCenter
            radius: AppThemes.noteAvatarRadius
            photo: root.note ? root.senderPhoto : ""
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: root.senderName
            font.bold: true
            color: AppThemes.text
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            visible: root.position.length > 0
            text: root.position
            color: AppThemes.grey
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            color: AppThemes.grey
            font.pixelSize: AppThemes.messageSmallSize
            text: " " + (root.type === "joined" ? LocaleKeys.hasJoinedToChat
                                               : LocaleKeys.disconnectedFromChat) + " " + root.timeText
            Accessible.name: root.senderName + text
        }
    }

    // Every other kind.
    ColumnLayout {
        id: bubbleColumn
        objectName: "messageBubble"
        visible: !root.note
        anchors.bottom: parent.bottom
        // A position, not anchors: a reused row changes sides without keeping a stretched width.
        x: root.operatorSide ? root.width - width : 0
        width: Math.min(Math.max(bubble.implicitWidth, root.width * 0.3), root.width * 0.75)
        spacing: 2

        RowLayout {
            visible: root.showTitle
            layoutDirection: root.operatorSide ? Qt.RightToLeft : Qt.LeftToRight
            Layout.alignment: root.operatorSide ? Qt.AlignRight : Qt.AlignLeft
            spacing: 6
            Avatar {
                radius: AppThemes.messageAvatarRadius
                photo: root.showTitle ? root.senderPhoto : ""
            }
            Text {
                text: root.senderName
                      + (root.autoInvitation ? " (" + LocaleKeys.autoinvitation + ")" : "")
                      + (root.type === "system" && root.subType === "auto_reply"
                         ? " (" + LocaleKeys.autoreply + ")" : "")
                color: AppThemes.grey
                font.pixelSize: AppThemes.messageSmallSize
            }
        }

        Rectangle {
            id: bubble
            Layout.fillWidth: true
            implicitWidth: content.implicitWidth + 2 * AppThemes.bubblePadding
            implicitHeight: content.implicitHeight + 2 * AppThemes.bubblePadding
            radius: AppThemes.bubbleRadius
            color: root.bubbleColor
            Accessible.role: Accessible.StaticText
            Accessible.name: root.text.length > 0 ? root.text : root.filename

            // The pip at the upper outer corner of a run's first bubble.
            Rectangle {
                visible: root.showTitle
                width: AppThemes.bubblePadding
                height: AppThemes.bubblePadding
                rotation: 45
                color: root.bubbleColor
                y: AppThemes.messageGap
                x: root.operatorSide ? parent.width - width / 2 : -width / 2
                z: -1
            }

            Item {
                id: content
                x: AppThemes.bubblePadding
                y: AppThemes.bubblePadding
                width: bubble.width - 2 * AppThemes.bubblePadding
                // The kinds are as wide as the bubble, so the column's own implicit width
                // would only echo that back: the bubble takes the shown kind's natural width.
                // An image is scaled to the widest bubble.
                implicitWidth: {
                    if (imageKind.visible || (systemKind.visible && systemKind.fillsWidth))
                        return root.width
                    let widest = systemKind.visible ? systemKind.naturalWidth : 0
                    for (let i = 0; i < kinds.children.length; ++i)
                        if (kinds.children[i].visible && kinds.children[i] !== systemKind)
                            widest = Math.max(widest, kinds.children[i].implicitWidth)
                    return widest
                }
                implicitHeight: kinds.implicitHeight

                // One kind view is shown; the others stay empty and take no room.
                Column {
                    id: kinds
                    width: parent.width

                    CustomText {
                        width: parent.width
                        visible: root.type === "text" || root.type === "crm"
                        text: root.type === "crm" ? LocaleKeys.chatSentToCrm
                                                  : (visible ? root.text : "")
                        phoneLinks: root.type === "crm"
                        color: root.textColor
                        selection: root.type === "text" ? root.selection : null
                        selectionKey: root.key
                        font.pixelSize: AppThemes.messageTextSize
                    }
                    Text {
                        width: parent.width
                        visible: root.type === "invitation"
                        text: visible ? root.targetName + " " + LocaleKeys.textChatInvitationX : ""
                        color: root.textColor
                        wrapMode: Text.Wrap
                        font.pixelSize: AppThemes.messageTextSize
                    }
                    Image {
                        id: imageKind
                        width: parent.width
                        visible: root.type === "image"
                        source: visible ? root.preview : ""
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: width
                        Accessible.role: Accessible.Graphic
                        Accessible.name: root.url
                        TapHandler { onTapped: RichText.openLink(root.url) }
                    }
                    MessageFile {
                        width: parent.width
                        visible: root.type === "file" || root.type === "audio"
                        filename: root.type === "audio" ? LocaleKeys.audio : root.filename
                        iconUrl: visible ? root.iconUrl : ""
                        sizeText: root.type === "file" ? root.fileSizeText : ""
                        url: root.url
                        textColor: root.textColor
                    }
                    MessageSystem {
                        id: systemKind
                        width: parent.width
                        visible: root.type === "system"
                        subType: visible ? root.subType : ""
                        text: visible ? root.text : ""
                        attributes: root.attributes
                        operatorSide: root.operatorSide
                    }
                }
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                enabled: root.selection !== null || (root.isMine && root.canEdit)
                onTapped: (eventPoint) => contextMenu.popup(bubble, eventPoint.position.x,
                                                            eventPoint.position.y)
            }
        }

        RowLayout {
            visible: root.showInfo
            Layout.alignment: root.operatorSide ? Qt.AlignRight : Qt.AlignLeft
            spacing: 4
            Text {
                text: root.timeText
                color: AppThemes.grey
                font.pixelSize: AppThemes.messageInfoSize
            }
            Text {
                visible: root.readMark.length > 0
                text: root.readMark === "read" ? "\u2713\u2713" : "\u2713"
                color: root.readMark === "read" ? AppThemes.readTick : AppThemes.grey
                font.pixelSize: AppThemes.messageInfoSize
                Accessible.name: root.readMark
            }
        }
    }

    MessageContextMenu {
        id: contextMenu
        selection: root.selection
        canEdit: root.isMine && root.canEdit
        onEditChosen: root.editRequested(root.key)
    }
}
