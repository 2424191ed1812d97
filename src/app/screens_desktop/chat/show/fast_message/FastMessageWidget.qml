pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Parlora

// The quick-replies panel over the bottom of the message area: the chat's replies filtered by
// the composer's text, the highlighted row (moved by the application's Up and Down keys, picked
// by Enter in the composer or by a click), and the editor that creates or changes a reply.
Rectangle {
    id: panel

    objectName: "fastMessagePanel"
    required property DChatShowController pane
    readonly property string chatKey: pane.chatKey
    // The chat's panel controller (FastMessageControllers.open), released when the panel goes.
    required property FastMessageController controller
    property var scopeMenu: null

    implicitHeight: Math.min(AppThemes.quickPanelMaxHeight, column.implicitHeight)
    color: AppThemes.quickPanel
    radius: AppThemes.bubbleRadius
    Accessible.role: Accessible.Pane
    Accessible.name: "Быстрые ответы"

    Component.onDestruction: {
        if (scopeMenu)
            scopeMenu.close()
        FastMessageControllers.release(chatKey)
    }

    Connections {
        target: panel.controller
        function onScrollToHovered() {
            list.contentY = panel.controller.scrollOffset(panel.controller.hoveredIndex,
                                                          list.contentY, list.height)
        }
        function onFocusEditor() { editor.forceActiveFocus() }
        function onScopeMenuOpenChanged() {
            if (!panel.controller.scopeMenuOpen && panel.scopeMenu)
                panel.scopeMenu.close()
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: AppThemes.quickHeaderHeight
            Layout.leftMargin: AppThemes.bubblePadding
            Layout.rightMargin: AppThemes.bubblePadding
            spacing: AppThemes.bubblePadding * 2

            FastMessageHint {
                icons: ["qrc:/assets/icons/hint_esc.svg"]
                text: "закрыть"
            }
            FastMessageHint {
                icons: ["qrc:/assets/icons/hint_up.svg", "qrc:/assets/icons/hint_down.svg"]
                text: "перемещение по списку"
            }
            FastMessageHint {
                icons: ["qrc:/assets/icons/hint_enter.svg"]
                text: "выбрать"
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                visible: !panel.controller.isEdit
                text: "Создать"
                icon.source: "qrc:/assets/icons/plus_round.svg"
                icon.color: AppThemes.white
                palette.buttonText: AppThemes.white
                font.pixelSize: AppThemes.captionFontSize
                Accessible.name: text
                onClicked: panel.controller.clickCreate()
            }
        }

        // Body: the editor, the list, or an empty state.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: panel.controller.isEdit
                                    ? editor.implicitHeight
                                    : (list.count > 0 ? list.contentHeight : emptyState.implicitHeight + 2 * AppThemes.bubblePadding)
            color: AppThemes.white

            TextArea {
                id: editor
                anchors.fill: parent
                visible: panel.controller.isEdit
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                background: null
                font.pixelSize: AppThemes.messageTextSize
                placeholderText: "Быстрый ответ"
                Accessible.name: "Текст быстрого ответа"
                Accessible.role: Accessible.EditableText
                // At most five lines show; the rest scrolls in the panel.
                implicitHeight: Math.min(contentHeight, font.pixelSize * 1.4 * 5) + topPadding + bottomPadding
                text: panel.controller.editText
                onTextChanged: if (panel.controller.editText !== text) panel.controller.editText = text
            }

            ListView {
                id: list
                objectName: "fastMessageList"
                anchors.fill: parent
                visible: !panel.controller.isEdit && count > 0
                clip: true
                spacing: 1
                boundsBehavior: Flickable.StopAtBounds
                model: panel.controller.fastMessages
                Accessible.role: Accessible.List
                Accessible.name: "Быстрые ответы"

                delegate: Rectangle {
                    id: row

                    required property int index
                    required property string text
                    readonly property bool highlighted: panel.controller !== null && index === panel.controller.hoveredIndex

                    width: ListView.view.width
                    height: AppThemes.quickRowHeight
                    color: highlighted ? AppThemes.quickHighlight : AppThemes.white
                    Accessible.role: Accessible.ListItem
                    Accessible.name: text
                    Accessible.selected: highlighted

                    Rectangle {
                        anchors.top: parent.bottom
                        width: parent.width
                        height: 1
                        color: AppThemes.divider
                    }

                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: panel.controller.hover(row.index)
                        onClicked: panel.controller.select(row.index)
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: AppThemes.bubblePadding
                        anchors.rightMargin: AppThemes.messageGap

                        Text {
                            Layout.fillWidth: true
                            text: row.text
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: AppThemes.messageTextSize
                            color: AppThemes.text
                        }
                        ToolButton {
                            visible: row.highlighted
                            icon.source: "qrc:/assets/icons/edit.svg"
                            icon.color: AppThemes.grey
                            Layout.preferredHeight: AppThemes.quickRowHeight
                            Accessible.name: LocaleKeys.quickReplyEdit + ": " + row.text
                            onClicked: panel.controller.clickEdit(row.index)
                        }
                        ToolButton {
                            visible: row.highlighted
                            icon.source: "qrc:/assets/icons/delete.svg"
                            icon.color: AppThemes.errorRed
                            Layout.preferredHeight: AppThemes.quickRowHeight
                            Accessible.name: LocaleKeys.quickReplyDelete + ": " + row.text
                            onClicked: panel.controller.remove(row.index)
                        }
                    }
                }
            }

            Column {
                id: emptyState
                anchors.centerIn: parent
                visible: !panel.controller.isEdit && list.count === 0
                spacing: AppThemes.messageGap

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: panel.controller.hasReplies ? "Ничего не найдено"
                                                      : "У вас пока нет сохраненных ответов."
                    font.pixelSize: AppThemes.messageTextSize
                    color: AppThemes.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !panel.controller.hasReplies
                    text: "Добавьте их сейчас, чтобы экономить время и отвечать быстрее."
                    font.pixelSize: AppThemes.messageSmallSize
                    color: AppThemes.grey
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        // Footer: a gap in the list, the scope and the save and cancel actions in the editor.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: panel.controller.isEdit ? footer.implicitHeight : AppThemes.quickFooterGap
        }
        RowLayout {
            id: footer
            visible: panel.controller.isEdit
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: AppThemes.bubblePadding
            spacing: AppThemes.bubblePadding

            Text {
                id: scope
                visible: !panel.controller.editsExisting
                text: panel.controller.selectedTypeName
                color: AppThemes.white
                font.pixelSize: AppThemes.captionFontSize
                font.underline: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: scope.openMenu()

                function openMenu() {
                    panel.controller.openScopeMenu()
                    const names = panel.controller.typeNames
                    const corner = scope.mapToItem(null, 0, 0)
                    panel.scopeMenu = ContextMenus.showList(scope, names.map((name, i) => i),
                                                            (i) => names[i], corner,
                                                            Qt.point(0, 0),
                                                            (i) => panel.controller.updatedType(i),
                                                            AppThemes.quickScopeMenuWidth)
                    if (panel.scopeMenu)
                        panel.scopeMenu.closed.connect(() => {
                            if (panel.controller)
                                panel.controller.closeScopeMenu()
                        })
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: scope.openMenu()
                }
            }
            ToolButton {
                text: "Сохранить"
                enabled: !panel.controller.saving
                icon.source: "qrc:/assets/icons/quick_answer_save.svg"
                icon.color: AppThemes.saveGreen
                palette.buttonText: AppThemes.saveGreen
                font.pixelSize: AppThemes.captionFontSize
                Accessible.name: text
                onClicked: panel.controller.clickSave()
            }
            ToolButton {
                text: "Отмена"
                icon.source: "qrc:/assets/icons/quick_answer_cancel.svg"
                icon.color: AppThemes.errorRed
                palette.buttonText: AppThemes.errorRed
                font.pixelSize: AppThemes.captionFontSize
                Accessible.name: text
                onClicked: panel.controller.cancelEdit()
            }
        }
    }
}
