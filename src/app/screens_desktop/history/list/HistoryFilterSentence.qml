pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import Parlora

// "Show chats: <operators> with rating <ratings>": each link opens its list under it, and
// every tick there reloads the history at once from page 1.
Flow {
    id: sentence

    required property DHistoryListController controller

    objectName: "historyFilter"
    spacing: AppThemes.badgeGap

    Label {
        text: LocaleKeys.showDialogs + ":"
        font.pixelSize: AppThemes.workspaceBodySize
    }

    DashedLink {
        id: operatorLink

        objectName: "operatorFilter"
        text: sentence.controller.operatorLinkText
        onClicked: (local, scene) => ContextMenus.show(operatorLink, operatorList, scene, local,
                                                       "bottom-left", true)
    }

    Label {
        text: LocaleKeys.withRating
        font.pixelSize: AppThemes.workspaceBodySize
    }

    DashedLink {
        id: rateLink

        objectName: "rateFilter"
        text: sentence.controller.rateLinkText
        onClicked: (local, scene) => ContextMenus.show(rateLink, rateList, scene, local,
                                                       "bottom-left", true)
    }

    Component {
        id: operatorList

        OperatorSelectorList {
            controller: sentence.controller
        }
    }

    Component {
        id: rateList

        RateSelectorList {
            controller: sentence.controller
        }
    }
}
