import QtQuick
import QtQuick.Controls.Material
import Parlora

// One open context menu (made by ContextMenus.show): the builder's content placed by the
// edges that are set (NaN for those that are not), over the whole window. A press anywhere
// outside closes it without reaching what lies beneath; so does `close()` from the content.
Popup {
    id: menu

    property Component builder
    property real edgeTop: NaN
    property real edgeRight: NaN
    property real edgeBottom: NaN
    property real edgeLeft: NaN
    readonly property point origin: ContextMenus.origin(edgeTop, edgeRight, edgeBottom,
                                                               edgeLeft, width, height,
                                                               parent ? parent.width : 0,
                                                               parent ? parent.height : 0)

    objectName: "contextMenu"
    x: origin.x
    y: origin.y
    padding: 0
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnPressOutside
    background: null
    enter: null
    exit: null

    Item {
        id: holder

        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }

    onClosed: destroy()

    Component.onCompleted: {
        const content = builder.createObject(holder)
        if (content && "menu" in content)
            content.menu = menu
        open()
    }
}
