import QtQuick
import QtQuick.Controls.Material
import Parlora

// The logo (while open) and the button that opens and closes the sidebar.
Item {
    id: header

    required property SidebarController controller

    implicitHeight: toggle.implicitHeight

    Image {
        visible: header.controller.opened
        anchors.left: parent.left
        anchors.leftMargin: AppThemes.sidebarPadding
        anchors.verticalCenter: parent.verticalCenter
        width: AppThemes.sidebarLogoWidth
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/images/logoParlora.svg"
        sourceSize.width: AppThemes.sidebarLogoWidth
        Accessible.ignored: true
    }

    ToolButton {
        id: toggle

        objectName: "sidebarToggle"
        anchors.right: header.controller.opened ? parent.right : undefined
        anchors.horizontalCenter: header.controller.opened ? undefined : parent.horizontalCenter
        anchors.rightMargin: AppThemes.sidebarPadding
        icon.source: "qrc:/assets/icons/menu.svg"
        icon.color: AppThemes.sidebarText
        Accessible.name: "Open or close the sidebar"
        onClicked: header.controller.toggleSidebar()
    }
}
