pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The chat info panel at the right of a conversation: the chat's number and message count with
// the chat actions, the visitor with the CRM and block actions, contacts, place and page, the
// chat's timing and link, the visit parameters and the operators with the invite action.
Rectangle {
    id: page

    objectName: "chatInfoPage"
    required property DChatInfoController infoController
    readonly property DChatInfoController c: infoController
    readonly property string chatKey: infoController ? infoController.chatKey : ""

    implicitWidth: AppThemes.infoPanelWidth
    color: AppThemes.infoCard
    radius: AppThemes.bubbleRadius
    Accessible.role: Accessible.Pane
    Accessible.name: c ? c.title : ""

    // The panel's controller goes with the last page showing it (another chat has a panel of
    // its own); one that is not the registered one (the archived-chat view's) is its owner's
    // to end.
    Component.onDestruction: DChatInfoControllers.releasePanel(infoController)
    // At sign-out the controllers are removed a moment before the pages showing them: the
    // bindings below allow for a controller that is already gone.

    LoadingIndicator {
        anchors.centerIn: parent
        visible: page.c?.loading ?? false
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: AppThemes.infoPadding
        visible: page.c !== null && !page.c.loading && page.c.hasVisitor
        contentWidth: availableWidth
        // Only up and down: a sideways bar would lie over the last row (the invite button)
        // and take its clicks.
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            width: scroll.availableWidth
            spacing: AppThemes.infoPadding

            // Header: number, message count, the chat actions.
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    InfoText {
                        Layout.fillWidth: true
                        text: page.c?.title ?? ""
                        font.pixelSize: AppThemes.workspaceBodySize
                        font.weight: Font.DemiBold
                    }
                    InfoText {
                        Layout.fillWidth: true
                        text: page.c?.subtitle ?? ""
                        color: AppThemes.grey
                        font.pixelSize: AppThemes.workspaceCaptionSize
                    }
                }
                InfoButton {
                    objectName: "leaveButton"
                    visible: !(page.c?.historyMode ?? false)
                    enabled: page.c?.leaveEnabled ?? false
                    tooltip: LocaleKeys.leaveChat
                    icon.source: "qrc:/assets/icons/dialog_exit.svg"
                    color: AppThemes.primary
                    disabledColor: AppThemes.darkNavyDisabled
                    onClicked: page.c.leaveFromChat()
                }
                InfoButton {
                    visible: !(page.c?.historyMode ?? false)
                    enabled: page.c?.closeEnabled ?? false
                    tooltip: LocaleKeys.closeChat
                    icon.source: "qrc:/assets/icons/dialog_close.svg"
                    color: AppThemes.errorRed
                    disabledColor: AppThemes.errorRedLight
                    onClicked: page.c.closeChat()
                }
                InfoButton {
                    visible: !(page.c?.historyMode ?? false)
                    enabled: page.c?.doneEnabled ?? false
                    tooltip: LocaleKeys.noAnswerRequired
                    icon.source: "qrc:/assets/icons/dialog_done.svg"
                    color: AppThemes.saveGreen
                    disabledColor: AppThemes.saveGreenLight
                    onClicked: page.c.doneChat()
                }
            }

            // The visitor card.
            RowLayout {
                Layout.fillWidth: true
                spacing: AppThemes.bubblePadding

                Avatar {
                    Layout.alignment: Qt.AlignTop
                    radius: AppThemes.infoAvatarRadius
                    photo: page.c?.visitorPhoto ?? ""
                    online: page.c?.visitorOnline ?? false
                    channel: page.c?.integrationType ?? ""
                    accessibleName: page.c?.visitorName ?? ""
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    InfoText {
                        Layout.fillWidth: true
                        text: page.c?.visitorName ?? ""
                        wrapMode: TextEdit.NoWrap
                        font.pixelSize: AppThemes.workspaceBodySize
                        font.bold: true
                    }
                    InfoText {
                        visible: text.length > 0
                        text: page.c?.visitQuantLine ?? ""
                        color: AppThemes.grey
                        font.pixelSize: AppThemes.workspaceCaptionSize
                    }
                    InfoText {
                        visible: text.length > 0
                        text: page.c?.activityLine ?? ""
                        color: (page.c?.activityBlocked ?? false) ? AppThemes.errorRed : AppThemes.grey
                        font.pixelSize: AppThemes.workspaceCaptionSize
                    }
                    InfoText {
                        visible: text.length > 0
                        text: page.c?.channelLine ?? ""
                        color: AppThemes.grey
                        font.pixelSize: AppThemes.workspaceCaptionSize
                    }
                }
                InfoButton {
                    Layout.alignment: Qt.AlignTop
                    visible: page.c?.showCrm ?? false
                    tooltip: LocaleKeys.sendToCrm
                    icon.source: "qrc:/assets/icons/dialog_crm.svg"
                    color: AppThemes.lightButton
                    iconColor: AppThemes.text
                    onClicked: {
                        crmDialog.modalController = page.c.openCrm()
                        crmDialog.open()
                    }
                }
                InfoButton {
                    Layout.alignment: Qt.AlignTop
                    tooltip: (page.c?.visitorBlocked ?? false) ? LocaleKeys.unblockUser : LocaleKeys.blockUser
                    icon.source: (page.c?.visitorBlocked ?? false) ? "qrc:/assets/icons/eye_outline.svg"
                                                       : "qrc:/assets/icons/dialog_block.svg"
                    color: AppThemes.lightButton
                    iconColor: AppThemes.text
                    onClicked: page.c.toggleBlock()
                }
            }

            // Contacts.
            InfoRow {
                Layout.fillWidth: true
                visible: (page.c?.phoneLine ?? "").length > 0 || (page.c?.emailLine ?? "").length > 0
                icon: "qrc:/assets/icons/info_phone.svg"
                InfoText {
                    visible: text.length > 0
                    text: page.c?.phoneLine ?? ""
                    font.bold: true
                }
                InfoText {
                    visible: text.length > 0
                    text: page.c?.emailLine ?? ""
                    font.bold: true
                }
            }

            // Place and page.
            InfoRow {
                Layout.fillWidth: true
                visible: page.c?.showPlace ?? false
                icon: "qrc:/assets/icons/info_place.svg"
                InfoText {
                    visible: text.length > 0
                    text: page.c?.ipPlace ?? ""
                    font.bold: true
                }
                InfoText {
                    visible: text.length > 0
                    text: page.c?.visitIp ?? ""
                    color: AppThemes.grey
                }
                InfoLink {
                    Layout.fillWidth: true
                    visible: (page.c?.pageUrl ?? "").length > 0
                    label: LocaleKeys.browsingPage + ": "
                    address: page.c?.pageUrl ?? ""
                }
                InfoText {
                    visible: (page.c?.ipPlace ?? "").length === 0 && (page.c?.visitIp ?? "").length === 0
                             && (page.c?.pageUrl ?? "").length === 0
                    text: LocaleKeys.noData
                    color: AppThemes.grey
                }
            }

            // The messenger's page.
            InfoRow {
                Layout.fillWidth: true
                visible: (page.c?.socialUrl ?? "").length > 0
                icon: "qrc:/assets/icons/info_monitor.svg"
                RowLayout {
                    SocialIconWidget {
                        code: page.c?.socialName ?? ""
                    }
                    InfoLink {
                        Layout.fillWidth: true
                        address: page.c?.socialUrl ?? ""
                    }
                }
            }

            // Timing and the chat link.
            InfoRow {
                Layout.fillWidth: true
                visible: page.c?.hasVisit ?? false
                icon: "qrc:/assets/icons/info_clock.svg"
                Repeater {
                    model: page.c?.timing ?? []
                    delegate: InfoText {
                        required property var modelData
                        Layout.fillWidth: true
                        text: modelData.label + " " + modelData.value
                    }
                }
                Text {
                    visible: (page.c?.chatLink ?? "").length > 0
                    text: LocaleKeys.linkToChat
                    color: AppThemes.accent
                    font.pixelSize: AppThemes.workspaceSmallSize
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: page.c.copyChatLink(mapToItem(null, width / 2, height / 2))
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: (mouse) => page.c.copyChatLink(mapToItem(null, mouse.x, mouse.y))
                    }
                }
            }

            // Visit parameters.
            InfoRow {
                Layout.fillWidth: true
                visible: (page.c?.sourceHost ?? "").length > 0 || (page.c?.visitParams ?? []).length > 0
                icon: "qrc:/assets/icons/info_params.svg"
                InfoText {
                    text: LocaleKeys.visitParameters
                    font.bold: true
                }
                InfoLink {
                    Layout.fillWidth: true
                    visible: (page.c?.sourceHost ?? "").length > 0
                    label: LocaleKeys.source + ": "
                    shown: page.c?.sourceHost ?? ""
                    address: page.c?.sourceUrl ?? ""
                }
                Repeater {
                    model: page.c?.visitParams ?? []
                    delegate: InfoText {
                        required property var modelData
                        Layout.fillWidth: true
                        text: modelData.param + ": " + modelData.value
                    }
                }
            }

            // Operators in the chat.
            ColumnLayout {
                Layout.fillWidth: true
                visible: page.c?.showOperators ?? false
                InfoText {
                    text: LocaleKeys.operatorsConnectedToChat + ":"
                    color: AppThemes.grey
                }
                RowLayout {
                    Repeater {
                        model: page.c?.operators ?? []
                        delegate: Avatar {
                            required property var modelData
                            radius: AppThemes.operatorAvatarRadius
                            photo: modelData.photo
                            online: modelData.online
                            accessibleName: modelData.name
                        }
                    }
                    InfoButton {
                        id: invite
                        objectName: "inviteButton"
                        visible: (page.c?.inviteNames ?? []).length > 0
                        tooltip: LocaleKeys.inviteOperator
                        icon.source: "qrc:/assets/icons/invite_operator.svg"
                        color: AppThemes.lightButton
                        iconColor: AppThemes.text
                        onClicked: {
                            const names = page.c.inviteNames
                            ContextMenus.showList(invite, names.map((name, i) => i),
                                                  (i) => names[i], invite.mapToItem(null, 0, invite.height),
                                                  Qt.point(0, invite.height),
                                                  (i) => page.c.inviteUser(i), AppThemes.ownMenuWidth)
                        }
                    }
                }
            }
        }
    }

    SendCrmModal {
        id: crmDialog
        parent: Overlay.overlay
        onClosed: {
            crmDialog.modalController = null
            if (page.c)
                page.c.closeCrm()
        }
    }
}
