import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The totals of the filter: all chats, and how many were closed and missed.
RowLayout {
    id: counts

    required property DHistoryListController controller

    component Total: Label {
        id: total

        property color tint: AppThemes.blueGrey

        leftPadding: AppThemes.badgeGap * 2
        rightPadding: AppThemes.badgeGap * 2
        topPadding: AppThemes.badgeGap
        bottomPadding: AppThemes.badgeGap
        color: tint
        font.weight: Font.DemiBold
        font.pixelSize: AppThemes.workspaceCaptionSize
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        background: Rectangle {
            radius: AppThemes.controlRadius
            color: AppThemes.white
            border.width: AppThemes.hairline
            border.color: total.tint
        }
    }

    objectName: "historyCounts"
    spacing: AppThemes.menuPadding

    Label {
        objectName: "historyTotal"
        text: LocaleKeys.chatsTotal + ": <b>" + counts.controller.statAll + "</b>"
        textFormat: Text.StyledText
        font.pixelSize: AppThemes.workspaceBodySize
        Accessible.role: Accessible.StaticText
        Accessible.name: LocaleKeys.chatsTotal + ": " + counts.controller.statAll
    }

    Total {
        objectName: "historyClosed"
        text: LocaleKeys.closed + ": " + counts.controller.statCompleted
        tint: AppThemes.text
    }

    Total {
        objectName: "historyMissed"
        text: LocaleKeys.missed + ": " + counts.controller.statLost
        tint: AppThemes.errorRed
    }

    Item {
        Layout.fillWidth: true
    }
}
