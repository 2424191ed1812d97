import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The workspace after sign-in: the sidebar at the left and the section navigator (the
// navigator with id 1) filling the rest. The page holds a lease on its controller, returned
// when the page goes away.
Page {
    id: page

    required property DHomeController homeController

    objectName: "DHomePage"
    background: null

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            Layout.fillHeight: true
            controller: page.homeController.sidebar
            homeController: page.homeController
        }

        StackView {
            id: sections

            objectName: "sectionNavigator"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            replaceEnter: Transition {
                NumberAnimation {
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: AppThemes.fadeInMs
                }
            }
            replaceExit: Transition {
                PauseAnimation {
                    duration: AppThemes.fadeInMs
                }
            }
        }
    }

    Connections {
        function onSectionPageReady(pageUrl, properties, fadeIn) {
            sections.replace(null, pageUrl, properties,
                             fadeIn ? StackView.Transition : StackView.Immediate)
        }

        function onSectionPagePushed(pageUrl, properties) {
            sections.push(pageUrl, properties, StackView.Immediate)
        }

        function onSectionPagePopped() {
            if (sections.depth > 1)
                sections.pop(StackView.Immediate)
        }

        target: page.homeController
    }

    Component.onCompleted: homeController.showRoute("/chats/my")
    Component.onDestruction: homeController.release()
}
