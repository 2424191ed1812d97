pragma ComponentBehavior: Bound

import QtQuick
import Parlora

// Three small grey dots bouncing in turn: someone is typing.
Row {
    id: dots

    spacing: AppThemes.typingDotSize / 2

    Repeater {
        model: 3

        Rectangle {
            id: dot

            required property int index

            width: AppThemes.typingDotSize / 2
            height: width
            radius: width / 2
            color: AppThemes.grey

            SequentialAnimation on y {
                loops: Animation.Infinite
                running: dots.visible

                PauseAnimation {
                    duration: dot.index * AppThemes.typingCycleMs / 6
                }
                NumberAnimation {
                    from: 0
                    to: -dot.height
                    duration: AppThemes.typingCycleMs / 6
                }
                NumberAnimation {
                    from: -dot.height
                    to: 0
                    duration: AppThemes.typingCycleMs / 6
                }
                PauseAnimation {
                    duration: (3 - dot.index) * AppThemes.typingCycleMs / 6
                }
            }
        }
    }
}
