import QtQuick
import QtQuick.Layouts
import Parlora

// The heading row of the lead table, with a light line under it.
Rectangle {
    implicitHeight: AppThemes.chatTableHeaderHeight
    color: "transparent"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        LeadCaption {
            Layout.preferredWidth: AppThemes.leadNumberWidth
            text: "№"
        }
        LeadCaption {
            Layout.preferredWidth: AppThemes.leadTypeWidth
            text: LocaleKeys.type
        }
        LeadCaption {
            Layout.preferredWidth: AppThemes.leadWidgetWidth
            text: LocaleKeys.title
        }
        LeadCaption {
            Layout.fillWidth: true
            text: LocaleKeys.message
        }
        LeadCaption {
            Layout.preferredWidth: AppThemes.leadDateWidth
            text: LocaleKeys.when
        }
        LeadCaption {
            Layout.preferredWidth: AppThemes.leadClientWidth
            text: LocaleKeys.client
        }
        LeadCaption {
            Layout.preferredWidth: AppThemes.leadVisitWidth
            text: LocaleKeys.visitInfo
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: AppThemes.dividerWidth
        color: AppThemes.dividerColor
    }
}
