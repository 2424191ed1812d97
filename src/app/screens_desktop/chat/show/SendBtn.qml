import QtQuick
import QtQuick.Controls
import Parlora

// The send button: the mail icon for an offline visitor with an e-mail, the send icon
// otherwise. Resting the pointer on it for 2 seconds opens the send-mode card.
RoundButton {
    id: root

    property bool mailIcon: false
    property string sendType: "enter"
    signal tapped()
    signal sendTypeChosen(string mode)

    implicitWidth: AppThemes.composerButtonSize
    implicitHeight: AppThemes.composerButtonSize
    radius: AppThemes.bubbleRadius / 2
    padding: 0
    icon.source: mailIcon ? "qrc:/assets/icons/mail.svg" : "qrc:/assets/icons/send.svg"
    icon.color: AppThemes.white
    background: Rectangle {
        radius: root.radius
        color: AppThemes.accent
    }
    Accessible.name: LocaleKeys.sendMessage
    onClicked: root.tapped()

    Timer {
        id: hoverTimer
        interval: 2000
        onTriggered: card.open()
    }
    HoverHandler {
        onHoveredChanged: hovered ? hoverTimer.restart() : hoverTimer.stop()
    }

    Popup {
        id: card
        y: -height - AppThemes.messageGap
        x: root.width - width
        padding: 0
        background: PopupCard {}
        SelectorSendType {
            sendType: root.sendType
            onChanged: (mode) => root.sendTypeChosen(mode)
        }
    }
}
