import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// A titled text field. Every edit reports the whole text through `changed`, and leaving the
// field reports it once more when it differs from what was last reported that way. A new
// `value` from the creator replaces the text only when it differs from what the field holds.
Item {
    id: widget

    property string title: ""
    property string value: ""
    property int maxLines: 1
    property int minLines: 1
    property real padding: 0
    readonly property alias text: field.text
    readonly property string lastValue: tracker.lastValue

    signal changed(string text)

    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    onValueChanged: {
        if (tracker.takeValue(value, field.text))
            field.text = value
    }

    InputChangeTracker {
        id: tracker

        onChanged: (text) => widget.changed(text)
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: widget.padding
        spacing: AppThemes.thinBorder

        Label {
            objectName: "inputTitle"
            text: widget.title
            visible: text !== ""
            font.pixelSize: AppThemes.captionFontSize
            color: AppThemes.text
        }

        TextArea {
            id: field

            readonly property real lineHeight: fontMetrics.height
            readonly property int shownLines: Math.max(widget.minLines,
                                                       Math.min(widget.maxLines, lineCount))

            objectName: "widget.field"
            Layout.fillWidth: true
            Layout.preferredHeight: shownLines * lineHeight + topPadding + bottomPadding
            padding: AppThemes.inputPadding
            wrapMode: widget.maxLines === 1 ? TextEdit.NoWrap : TextEdit.Wrap
            color: AppThemes.text
            font.pixelSize: AppThemes.bodyFontSize
            selectByMouse: true
            Accessible.name: widget.title
            Keys.onReturnPressed: (event) => { event.accepted = widget.maxLines === 1 }
            Keys.onEnterPressed: (event) => { event.accepted = widget.maxLines === 1 }
            onTextChanged: {
                if (activeFocus || text !== widget.value)
                    tracker.edited(text)
            }
            onActiveFocusChanged: {
                if (!activeFocus)
                    tracker.focusLost(text)
            }

            background: Rectangle {
                radius: AppThemes.controlRadius
                color: "transparent"
                border.width: AppThemes.hairline
                border.color: field.enabled ? AppThemes.lightBorder : AppThemes.grey
            }

            FontMetrics {
                id: fontMetrics

                font: field.font
            }
        }
    }

    Component.onCompleted: {
        field.text = value
        tracker.start(value)
    }
}
