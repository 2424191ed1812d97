pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Parlora

// The filter line of the visitors table: every visitor, those who have talked and the others,
// each pill with its count.
RowLayout {
    id: selector

    required property DVisitorListController controller

    spacing: AppThemes.visitorPillGap

    Repeater {
        model: [
            {
                "value": "all",
                "label": LocaleKeys.communicationAll,
                "count": selector.controller.allCount
            },
            {
                "value": "created",
                "label": LocaleKeys.communicationSaid,
                "count": selector.controller.chatSaidCount
            },
            {
                "value": "no_created",
                "label": LocaleKeys.communicationNew,
                "count": selector.controller.newCount
            }
        ]

        DButton {
            required property var modelData

            objectName: "visitorPill_" + modelData.value
            text: modelData.label + " " + modelData.count
            selected: selector.controller.showType === modelData.value
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: selector.controller.selectedShowTypeUpdated(modelData.value)
        }
    }
}
