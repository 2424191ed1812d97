import QtQuick
import QtTest
import Parlora
import ParloraTest

Item {
    id: window

    property int clicksBelow: 0

    width: 800
    height: 600

    MouseArea {
        anchors.fill: parent
        onClicked: window.clicksBelow++
    }

    FeedbackOverlay {
        id: overlay

        anchors.fill: parent
    }

    TestCase {
        id: test

        name: "FeedbackOverlay"
        when: windowShown

        function cleanup() {
            FeedbackHooks.reset()
            window.clicksBelow = 0
        }

        function toastCard() {
            const card = findChild(overlay, "toastCard")
            verify(card)
            return card
        }

        function test_toastWithoutSubtitleShowsTheTitleAlone() {
            FeedbackHooks.toast("Ошибка", null, true)
            const card = toastCard()
            const title = findChild(card, "toastTitle")
            const subtitle = findChild(card, "toastSubtitle")
            tryCompare(card, "x", card.shownX)
            verify(card.visible)
            compare(title.text, "Ошибка")
            verify(!subtitle.visible)
            compare(card.height, title.height + card.topPadding + card.bottomPadding)
            compare(card.background.color, Qt.color("#FC5C52"))
            // Near the top-right corner.
            verify(card.x + card.width > window.width - 20)
            verify(card.y < 40)

            FeedbackHooks.toast("Блокировка", "Посетитель заблокирован", false)
            tryVerify(() => subtitle.visible)
            compare(subtitle.text, "Посетитель заблокирован")
            tryVerify(() => subtitle.y >= title.y + title.height + 8)
            compare(card.background.color, Qt.color("#34C759"))
        }

        function test_aSecondToastWithinTwoSecondsReplacesTheFirst() {
            FeedbackHooks.toast("first", null, true)
            FeedbackHooks.advance(1500)
            FeedbackHooks.toast("second", null, false)
            const card = toastCard()
            compare(findChild(card, "toastTitle").text, "second")
            FeedbackHooks.advance(2255)
            verify(card.visible)
            FeedbackHooks.advance(1)
            tryCompare(card, "visible", false)
        }

        function test_aSwipeSidewaysDismissesTheToast() {
            FeedbackHooks.toast("swipe me", null, false)
            const card = toastCard()
            tryCompare(card, "x", card.shownX)
            mouseDrag(card, card.width / 2, card.height / 2, 120, 0)
            tryCompare(card, "visible", false)
        }

        function test_aLoaderOpenedTwiceNeedsBothHandlesClosed() {
            const dialog = findChild(overlay, "screenLoader")
            const first = FeedbackHooks.openLoader()
            const second = FeedbackHooks.openLoader()
            tryCompare(dialog, "opened", true)
            FeedbackHooks.closeLoader(first)
            verify(dialog.opened)
            FeedbackHooks.closeLoader(second)
            tryCompare(dialog, "visible", false)
        }

        function test_anOutsideClickDoesNotCloseTheLoader() {
            const dialog = findChild(overlay, "screenLoader")
            const loader = FeedbackHooks.openLoader()
            tryCompare(dialog, "opened", true)
            mouseClick(window, 10, 10)
            keyClick(Qt.Key_Escape)
            verify(dialog.visible)
            compare(window.clicksBelow, 0)
            FeedbackHooks.closeLoader(loader)
            tryCompare(dialog, "visible", false)
            mouseClick(window, 10, 10)
            compare(window.clicksBelow, 1)
        }

        function test_popoverAndSnackBarGoAwayAfterTheirTimes() {
            FeedbackHooks.popover("Ссылка скопирована", 400, 300)
            FeedbackHooks.snackBar("Ошибка загрузки", "Попробуйте позже")
            const popover = findChild(overlay, "popover")
            const snackBar = findChild(overlay, "snackBar")
            tryCompare(popover, "opacity", 1)
            // Beside the point: above it, centred on it.
            verify(popover.y + popover.height <= 300)
            fuzzyCompare(popover.x + popover.width / 2, 400, 1)
            verify(snackBar.visible)
            verify(snackBar.y + snackBar.height > window.height - 40)

            FeedbackHooks.advance(999)
            verify(popover.visible)
            FeedbackHooks.advance(1)
            tryCompare(popover, "visible", false)
            FeedbackHooks.advance(3999)
            verify(snackBar.visible)
            FeedbackHooks.advance(1)
            tryCompare(snackBar, "visible", false)
        }

        function test_aPopoverNearTheTopOpensBelowThePoint() {
            FeedbackHooks.popover("Ссылка скопирована", 790, 5)
            const popover = findChild(overlay, "popover")
            tryCompare(popover, "opacity", 1)
            verify(popover.y > 5)
            verify(popover.x + popover.width <= window.width)
        }
    }
}
