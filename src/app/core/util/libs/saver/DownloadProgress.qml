import QtQuick
import QtQuick.Controls.Material
import Parlora

// A thin bar along the top of the window while a save-as download runs: how far it has come,
// or a running bar while its size is unknown.
ProgressBar {
    objectName: "downloadProgress"
    visible: DSaver.busy
    from: 0
    to: 1
    value: Math.max(0, DSaver.progress)
    indeterminate: DSaver.progress < 0
    Accessible.name: "Скачать"
}
