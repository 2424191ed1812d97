import QtQuick
import QtTest
import Parlora

Item {
    id: window

    property int clicksBelow: 0
    property var reports: []

    width: 800
    height: 600

    MouseArea {
        anchors.fill: parent
        onClicked: window.clicksBelow++
    }

    Component {
        id: avatarComponent

        Avatar {
            radius: 20
        }
    }

    Component {
        id: clickableComponent

        ClickableElement {
            width: 80
            height: 30
            color: "red"
            disabledColor: "grey"
            onTap: window.reports.push("tap")
            onTapUp: (position) => window.reports.push("up")
            onEnter: window.reports.push("enter")
            onExit: window.reports.push("exit")
        }
    }

    Component {
        id: buttonComponent

        DButton {
            width: 120
            text: "Сегодня"
        }
    }

    Component {
        id: inputComponent

        CustomInputWidget {
            width: 300
            title: "Имя"
            onChanged: (text) => window.reports.push(text)
        }
    }

    Component {
        id: socialIconComponent

        SocialIconWidget {
            width: 20
            height: 20
        }
    }

    Component {
        id: paramsComponent

        SocialParamsWidget {}
    }

    Component {
        id: menuContent

        Rectangle {
            property var menu

            objectName: "menuContent"
            width: 120
            height: 60
            color: "white"
        }
    }

    Component {
        id: slideComponent

        SlidePageDesktop {
            width: window.width
            height: window.height
            url: "qrc:/assets/images/default_avatar.svg"
            onCloseRequested: window.reports.push("closed")
        }
    }

    SignalSpy {
        id: clickSpy

        signalName: "clicked"
    }

    TestCase {
        id: test

        name: "Controls"
        when: windowShown

        function init() {
            window.reports = []
            window.clicksBelow = 0
        }

        function test_avatarShowsEitherTheDotOrTheChannel() {
            const plain = createTemporaryObject(avatarComponent, window, {online: true})
            verify(findChild(plain, "avatarOnlineDot").visible)
            verify(!findChild(plain, "avatarChannel").visible)
            verify(!findChild(plain, "avatarDimming").visible)

            const withChannel = createTemporaryObject(avatarComponent, window,
                                                      {online: true, channel: "telegram", dimmed: true})
            verify(!findChild(withChannel, "avatarOnlineDot").visible)
            const channel = findChild(withChannel, "avatarChannel")
            verify(channel.visible)
            compare(channel.width, 16)
            verify(findChild(withChannel, "avatarDimming").visible)
            compare(withChannel.implicitWidth, 40)
        }

        function test_disabledClickableIgnoresTapsButReportsThePointer() {
            const element = createTemporaryObject(clickableComponent, window, {x: 10, y: 10})
            mouseMove(element, 5, 5)
            mouseClick(element)
            compare(window.reports, ["enter", "up", "tap"])

            window.reports = []
            element.disabled = true
            compare(element.fillColor, Qt.color("grey"))
            mouseMove(window, 400, 400)
            mouseMove(element, 5, 5)
            mouseClick(element)
            mouseMove(window, 400, 400)
            compare(window.reports, ["exit", "enter", "exit"])
        }

        function test_selectedButtonKeepsItsColourWhileHovered() {
            const button = createTemporaryObject(buttonComponent, window, {x: 10, y: 100})
            const background = findChild(button, "dButtonBackground")
            const label = findChild(button, "dButtonText")
            mouseMove(window, 400, 400)
            compare(background.color, button.color)
            compare(label.color, Qt.color("black"))
            mouseMove(button, 10, 10)
            tryCompare(button, "hovered", true)
            compare(background.color, button.hoverColor)
            compare(label.color, Qt.color("white"))
            button.selected = true
            compare(background.color, button.selectedColor)
            compare(label.color, Qt.color("white"))

            clickSpy.target = button
            clickSpy.clear()
            mouseClick(button)
            compare(clickSpy.count, 1)
        }

        function test_inputReportsEditsAndOnceMoreOnLeaving() {
            const input = createTemporaryObject(inputComponent, window, {x: 10, y: 200})
            const field = findChild(input, "widget.field")
            mouseClick(field)
            verify(field.activeFocus)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            field.focus = false
            compare(window.reports, ["a", "ab", "ab"])
            compare(input.lastValue, "ab")

            mouseClick(field)
            field.focus = false
            compare(window.reports, ["a", "ab", "ab"])
        }

        function test_inputKeepsTheCursorWhenItsValueEchoesTheText() {
            const input = createTemporaryObject(inputComponent, window, {x: 10, y: 200, value: "hello"})
            const field = findChild(input, "widget.field")
            compare(field.text, "hello")
            mouseClick(field)
            field.cursorPosition = 2
            keyClick(Qt.Key_X)
            compare(field.text, "hexllo")
            input.value = field.text
            compare(field.cursorPosition, 3)
            // A different value from the creator replaces the text.
            input.value = "new"
            compare(field.text, "new")
            compare(input.lastValue, "new")
        }

        function test_socialIconOfACodeWithoutIconIsTransparent() {
            const fb = createTemporaryObject(socialIconComponent, window, {code: "fb"})
            compare(findChild(fb, "socialIconBox").color, Qt.color("transparent"))
            verify(!findChild(fb, "socialIconImage").visible)
            const none = createTemporaryObject(socialIconComponent, window, {code: ""})
            verify(!none.visible)
            const telegram = createTemporaryObject(socialIconComponent, window, {code: "telegram"})
            compare(findChild(telegram, "socialIconBox").color, Qt.color("#0088CC"))
            verify(findChild(telegram, "socialIconImage").visible)
        }

        function test_socialParamsOnlyForAvito() {
            const wazzup = createTemporaryObject(paramsComponent, window,
                                                 {params: {integrationType: "wazzup", name: "x"}})
            verify(!wazzup.visible)
            const empty = createTemporaryObject(paramsComponent, window, {params: null})
            verify(!empty.visible)
            const avito = createTemporaryObject(paramsComponent, window,
                                                {params: {integrationType: "avito", name: "Диван"}})
            verify(avito.visible)
            compare(findChild(avito, "listingName").text, "Диван")
            verify(!findChild(avito, "listingLink").parent.visible)
        }

        function test_anOutsideClickClosesTheMenuWithoutReachingBelow() {
            const element = createTemporaryObject(clickableComponent, window, {x: 200, y: 500})
            const menu = ContextMenus.show(element, menuContent, Qt.point(210, 515),
                                           Qt.point(10, 15), "top-left", true)
            verify(menu)
            tryCompare(menu, "opened", true)
            const content = findChild(menu.contentItem, "menuContent")
            verify(content)
            compare(content.menu, menu)
            // Above the element, on its left edge.
            compare(menu.x, 200)
            compare(menu.y + menu.height, 500)

            mouseClick(window, 600, 100)
            tryCompare(menu, "visible", false)
            compare(window.clicksBelow, 0)
        }

        function test_choosingAListItemClosesTheMenuFirst() {
            const element = createTemporaryObject(clickableComponent, window, {x: 300, y: 300})
            let menu = null
            const chosen = []
            menu = ContextMenus.showList(element, ["first", "second"], (item) => item.toUpperCase(),
                                         Qt.point(305, 305), Qt.point(5, 5),
                                         (item) => chosen.push([item, menu.opened]), 200)
            tryCompare(menu, "opened", true)
            compare(menu.y + menu.height, 300)
            const rows = findChild(menu.contentItem, "contextMenuRows")
            tryCompare(rows, "count", 2)
            const second = rows.itemAt(1)
            compare(second.text, "SECOND")
            mouseClick(second)
            compare(chosen, [["second", false]])
        }

        function test_aShortDragSpringsBackAndAClickCloses() {
            const page = createTemporaryObject(slideComponent, window)
            const image = findChild(page, "slideImage")
            mouseDrag(image, 400, 300, 30, 20)
            tryCompare(page, "dragX", 0, 2000)
            compare(page.dragY, 0)
            compare(window.reports, [])

            mouseDrag(image, 400, 300, 300, 0)
            compare(window.reports, ["closed"])
        }

        function test_viewerButtons() {
            const page = createTemporaryObject(slideComponent, window, {url: "file:///etc/hostname"})
            const download = findChild(page, "slideDownloadButton")
            compare(download.x + download.width, window.width - 20)
            mouseClick(download)
            // A file address is not opened; the viewer stays.
            compare(window.reports, [])
            mouseClick(findChild(page, "slideCloseButton"))
            compare(window.reports, ["closed"])
        }
    }
}
