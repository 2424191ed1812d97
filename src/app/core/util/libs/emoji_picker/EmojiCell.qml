import QtQuick
import QtQuick.Controls
import Parlora

// One emoji of the picker as its picture; a tap picks it, a long press asks for its tones.
// It never takes the keyboard focus, so the text input keeps its cursor and selection.
ItemDelegate {
    id: root

    required property string emoji
    required property string name
    required property string source
    property bool toneMark: false

    signal picked()
    signal tonesRequested()

    padding: 0
    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: root.name

    contentItem: Item {
        Image {
            anchors.centerIn: parent
            width: AppThemes.emojiPictureSize
            height: AppThemes.emojiPictureSize
            sourceSize.width: AppThemes.emojiPictureSize * 2
            sourceSize.height: AppThemes.emojiPictureSize * 2
            source: root.source
            asynchronous: true
        }
    }

    TriangleDecoration {
        visible: root.toneMark
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    onClicked: root.picked()
    onPressAndHold: root.tonesRequested()
}
