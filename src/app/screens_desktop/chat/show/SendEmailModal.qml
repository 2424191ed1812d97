import QtQuick
import QtQuick.Controls
import Parlora

// Whether to mail the answer to the offline visitor too. "no" has the focus, so Enter picks
// it; Escape or a click outside sends nothing and keeps the text.
Dialog {
    id: root

    signal answered(bool mail)

    modal: true
    width: AppThemes.emailDialogWidth
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: PopupCard {}

    contentItem: Text {
        text: LocaleKeys.sendToEmail
        wrapMode: Text.Wrap
        font.pixelSize: AppThemes.messageTextSize
        font.weight: Font.Medium
        color: AppThemes.text
    }
    footer: DialogButtonBox {
        Button {
            id: noButton
            text: LocaleKeys.no
            flat: true
            Accessible.name: LocaleKeys.no
            onClicked: {
                root.close()
                root.answered(false)
            }
        }
        RaisedButton {
            text: LocaleKeys.yes
            onClicked: {
                root.close()
                root.answered(true)
            }
        }
    }
    onOpened: noButton.forceActiveFocus()
}
