import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// One operator of the operators panel: avatar with the online dot, name, last activity.
Item {
    id: row

    required property string name
    required property string photo
    required property bool online
    required property string lastActive

    implicitHeight: AppThemes.operatorRowHeight
    Accessible.role: Accessible.ListItem
    Accessible.name: name + (online ? " " + LocaleKeys.online : "")

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: AppThemes.sidebarPadding
        anchors.rightMargin: AppThemes.sidebarPadding
        spacing: AppThemes.sidebarPadding

        Avatar {
            photo: row.photo
            radius: AppThemes.sidebarOperatorAvatarRadius
            online: row.online
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Label {
                Layout.fillWidth: true
                text: row.name
                color: AppThemes.sidebarText
                elide: Text.ElideRight
                font.pixelSize: AppThemes.workspaceSmallSize
            }

            Label {
                Layout.fillWidth: true
                visible: text !== ""
                text: row.lastActive
                color: AppThemes.grey
                elide: Text.ElideRight
                font.pixelSize: AppThemes.workspaceCaptionSize
            }
        }
    }
}
