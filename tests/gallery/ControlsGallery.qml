import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// Every common control in its states, for a look by eye (tests only, never a route of the app).
Rectangle {
    id: gallery

    width: 1280
    height: 720
    color: AppThemes.pageBackground
    Material.theme: Material.Light
    Material.primary: AppThemes.primary
    Material.accent: AppThemes.accent

    function openMenu() {
        ContextMenus.showList(menuAnchor, ["Копировать", "Редактировать", "Очень длинный пункт меню, который не помещается"],
                              (item) => item, menuAnchor.mapToItem(null, 0, 0), Qt.point(0, 0),
                              (item) => {}, 220)
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: 20
        columns: 2
        columnSpacing: 40
        rowSpacing: 16

        Label { text: "Avatar"; font.bold: true }
        Row {
            spacing: 16
            Avatar { radius: 24; photo: "qrc:/assets/images/parlora_logo.png" }
            Avatar { radius: 24; online: true }
            Avatar { radius: 24; dimmed: true }
            Avatar { radius: 24; online: true; channel: "telegram" }
            Avatar { radius: 24; channel: "max" }
            Avatar { radius: 24; photo: "file:///nonexistent.png" }
        }

        Label { text: "BadgeCustom"; font.bold: true }
        Row {
            spacing: 12
            BadgeCustom { text: "12"; color: AppThemes.errorRed }
            BadgeCustom { text: "Новый"; color: AppThemes.accent }
            BadgeOutlined { text: "Мои" }
        }

        Label { text: "ClickableElement"; font.bold: true }
        Row {
            spacing: 12
            ClickableElement {
                padding: 8
                color: AppThemes.accent
                accessibleName: "enabled"
                Label { text: "Активный"; color: AppThemes.white }
            }
            ClickableElement {
                padding: 8
                color: AppThemes.accent
                disabled: true
                disabledColor: AppThemes.grey
                accessibleName: "disabled"
                Label { text: "Отключён"; color: AppThemes.white }
            }
            ViewerButton { color: AppThemes.closeButton; icon: "qrc:/assets/icons/dialog_close.svg"; tip: "Закрыть" }
            ViewerButton { color: AppThemes.darkButton; icon: "qrc:/assets/icons/download.svg"; tip: "Скачать" }
        }

        Label { text: "DButton"; font.bold: true }
        Row {
            spacing: 10
            DButton { width: 110; text: "Сегодня" }
            DButton { width: 110; text: "Вчера"; selected: true }
            DButton { width: 110; text: "Неделя" }
        }

        Label { text: "CustomInputWidget"; font.bold: true }
        Row {
            spacing: 20
            CustomInputWidget { width: 280; title: "Имя"; value: "Иван Петров" }
            CustomInputWidget { width: 280; title: "Комментарий"; value: "Две\nстроки"; maxLines: 4; minLines: 2 }
        }

        Label { text: "SocialIconWidget"; font.bold: true }
        Row {
            spacing: 8
            Repeater {
                model: ["vk", "viber", "facebook", "whatsapp", "wazzup", "instagram", "telegram", "avito", "max", "fb"]
                delegate: SocialIconWidget {
                    required property string modelData
                    code: modelData
                    width: 28
                    height: 28
                    radius: 6
                }
            }
        }

        Label { text: "SocialParamsWidget"; font.bold: true }
        SocialParamsWidget {
            params: ({integrationType: "avito", name: "Диван угловой", url: "https://avito.ru/item/1"})
        }

        Label { text: "Loader"; font.bold: true }
        LoadingIndicator {}

        Label { text: "ContextMenu"; font.bold: true }
        Item {
            id: menuAnchor

            width: 220
            height: 1
        }

        Label { text: "SlidePageDesktop"; font.bold: true }
        Item {
            Layout.preferredWidth: 320
            Layout.preferredHeight: 130
            clip: true

            SlidePageDesktop {
                anchors.fill: parent
                url: "qrc:/assets/images/parlora_logo.png"
            }
        }
    }
}
