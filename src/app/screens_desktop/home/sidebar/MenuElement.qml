import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One section of the sidebar menu: icon, label and counter badge while the sidebar is open;
// the icon with a red dot for a counter while it is closed.
ItemDelegate {
    id: entry

    required property int index
    required property string label
    required property string iconSource
    required property int counter
    required property bool counterRed
    required property bool opened
    required property DHomeController homeController
    readonly property bool active: homeController.pageIndex === index
    readonly property color tint: active || hovered ? AppThemes.sidebarText
                                                    : AppThemes.sidebarTextDim

    objectName: "menuElement" + index
    implicitHeight: AppThemes.menuEntryHeight
    hoverEnabled: true
    highlighted: active
    Accessible.role: Accessible.Button
    Accessible.name: counter > 0 ? label + " " + counter : label
    onClicked: homeController.changePage(index)

    background: Rectangle {
        color: entry.active ? AppThemes.sidebarActiveBackground : "transparent"
    }

    contentItem: RowLayout {
        spacing: AppThemes.sidebarPadding

        // Centres the icon while the sidebar is closed.
        Item {
            visible: !entry.opened
            Layout.fillWidth: true
        }

        Image {
            Layout.preferredWidth: AppThemes.menuIconSize
            Layout.preferredHeight: AppThemes.menuIconSize
            sourceSize.width: AppThemes.menuIconSize
            sourceSize.height: AppThemes.menuIconSize
            source: entry.iconSource
            opacity: entry.active || entry.hovered ? 1 : 0.6

            Rectangle {
                visible: !entry.opened && entry.counter >= 1
                anchors.top: parent.top
                anchors.right: parent.right
                width: AppThemes.counterDotSize
                height: AppThemes.counterDotSize
                radius: width / 2
                color: AppThemes.errorRed
            }
        }

        Label {
            visible: entry.opened
            Layout.fillWidth: true
            text: entry.label
            color: entry.tint
            elide: Text.ElideRight
            font.pixelSize: AppThemes.workspaceBodySize
        }

        BadgeCustom {
            visible: entry.opened && entry.counter > 0
            text: entry.counter.toString()
            color: entry.counterRed ? AppThemes.errorRed : AppThemes.sidebarLightBadge
            textColor: entry.counterRed ? AppThemes.white : AppThemes.text
        }

        Item {
            visible: !entry.opened
            Layout.fillWidth: true
        }
    }
}
