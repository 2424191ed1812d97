pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The send-to-CRM dialog: name, phone, e-mail and comment, prefilled, with the visitor's own
// numbers and addresses as chips. Whichever way it closes (the buttons, Escape, a click
// outside, a send that went through) its controller goes with it.
Dialog {
    id: dialog

    property SendCrmModalController modalController: null

    modal: true
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: PopupCard {}
    title: LocaleKeys.crmModalTitle
    font.pixelSize: AppThemes.crmTitleSize

    Connections {
        target: dialog.modalController
        function onSent() { dialog.close() }
    }

    contentWidth: AppThemes.crmDialogWidth
    contentHeight: Math.min(fields.implicitHeight,
                            dialog.parent ? dialog.parent.height * 0.6 : fields.implicitHeight)

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: AppThemes.crmDialogWidth
            spacing: AppThemes.bubblePadding

            CustomInputWidget {
                Layout.fillWidth: true
                title: LocaleKeys.crmModalName
                value: dialog.modalController ? dialog.modalController.name : ""
                onChanged: (text) => { if (dialog.modalController) dialog.modalController.name = text }
            }
            CustomInputWidget {
                Layout.fillWidth: true
                title: LocaleKeys.crmModalPhone
                value: dialog.modalController ? dialog.modalController.phone : ""
                onChanged: (text) => { if (dialog.modalController) dialog.modalController.phone = text }
            }
            CrmChips {
                Layout.fillWidth: true
                chips: dialog.modalController ? dialog.modalController.phones : []
                onChosen: (chip) => dialog.modalController.phone = chip
            }
            CustomInputWidget {
                Layout.fillWidth: true
                title: LocaleKeys.crmModalEmail
                value: dialog.modalController ? dialog.modalController.email : ""
                onChanged: (text) => { if (dialog.modalController) dialog.modalController.email = text }
            }
            CrmChips {
                Layout.fillWidth: true
                chips: dialog.modalController ? dialog.modalController.emails : []
                onChosen: (chip) => dialog.modalController.email = chip
            }
            CustomInputWidget {
                Layout.fillWidth: true
                title: LocaleKeys.crmModalComment
                minLines: 4
                maxLines: 4
                value: dialog.modalController ? dialog.modalController.comment : ""
                onChanged: (text) => { if (dialog.modalController) dialog.modalController.comment = text }
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            text: LocaleKeys.crmModalClose
            flat: true
            Accessible.name: text
            onClicked: dialog.close()
        }
        RaisedButton {
            text: LocaleKeys.crmModalSend
            enabled: dialog.modalController && !dialog.modalController.sending
            onClicked: dialog.modalController.sendToCrm()
        }
    }
}
