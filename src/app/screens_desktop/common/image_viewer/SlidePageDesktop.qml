import QtQuick
import QtQuick.Controls.Material
import Parlora

// The full-screen viewer of an image message, pushed as a page over the current one. The
// operator drags the picture away in any direction to close it (the dark backdrop fades with
// the distance; a short drag springs back) or clicks it; buttons close the viewer and open the
// picture in an external application.
Page {
    id: page

    required property url url
    // Set once closing has begun, so the picture no longer springs back.
    property bool popping: false
    property real dragX: 0
    property real dragY: 0

    // Asked to go when the page is not on a StackView.
    signal closeRequested()

    function close() {
        if (popping)
            return
        popping = true
        if (page.StackView.view)
            page.StackView.view.pop()
        else
            page.closeRequested()
    }

    objectName: "slidePage"
    Accessible.role: Accessible.Dialog
    Accessible.name: "image"

    background: Rectangle {
        objectName: "slideBackdrop"
        color: AppThemes.viewerBackdrop
        opacity: SlideGesture.backdropOpacity(page.dragX, page.dragY, page.width, page.height)
    }

    CachedImage {
        id: picture

        objectName: "slideImage"
        width: page.width
        height: page.height
        x: page.dragX
        y: page.dragY
        source: page.url
        Accessible.role: Accessible.Graphic
        Accessible.name: "image"

        DragHandler {
            id: drag

            target: null
            onTranslationChanged: {
                if (active) {
                    springBack.stop()
                    page.dragX = translation.x
                    page.dragY = translation.y
                }
            }
            onActiveChanged: {
                if (active)
                    return
                if (SlideGesture.dismisses(page.dragX, page.dragY, page.width, page.height))
                    page.close()
                else if (!page.popping)
                    springBack.start()
            }
        }

        TapHandler {
            onTapped: page.close()
        }
    }

    ParallelAnimation {
        id: springBack

        NumberAnimation {
            target: page
            property: "dragX"
            to: 0
            duration: AppThemes.springBackMs
            easing.type: Easing.OutCubic
        }

        NumberAnimation {
            target: page
            property: "dragY"
            to: 0
            duration: AppThemes.springBackMs
            easing.type: Easing.OutCubic
        }
    }

    ViewerButton {
        objectName: "slideCloseButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: AppThemes.viewerMargin
        color: AppThemes.closeButton
        icon: "qrc:/assets/icons/dialog_close.svg"
        tip: "Закрыть"
        onTapUp: page.close()
    }

    ViewerButton {
        objectName: "slideDownloadButton"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: AppThemes.viewerMargin
        color: AppThemes.darkButton
        icon: "qrc:/assets/icons/download.svg"
        tip: "Скачать"
        onTapUp: UrlLauncher.open(page.url)
    }

    Shortcut {
        sequence: "Esc"
        onActivated: page.close()
    }
}
