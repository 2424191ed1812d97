import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// What the splash page adds when the service cannot be reached: it says so and offers to try
// again at once, to sign out and to quit (it tries again by itself meanwhile).
ColumnLayout {
    id: panel

    required property StartupRetry startup

    objectName: "noConnectionPanel"
    spacing: 8

    Label {
        objectName: "noConnectionLabel"
        Layout.alignment: Qt.AlignHCenter
        text: LocaleKeys.noConnection
        color: AppThemes.errorRed
        font.pixelSize: AppThemes.appBarTitleSize
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Label {
        objectName: "retryingLabel"
        Layout.alignment: Qt.AlignHCenter
        text: LocaleKeys.noConnectionRetrying
        color: AppThemes.grey
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 8

        RaisedButton {
            objectName: "retryButton"
            text: LocaleKeys.retry
            onClicked: panel.startup.retryNow()
        }

        Button {
            objectName: "signOutButton"
            text: LocaleKeys.logout
            flat: true
            Accessible.name: text
            onClicked: panel.startup.signOut()
        }

        Button {
            objectName: "splashQuitButton"
            text: LocaleKeys.quit
            flat: true
            Accessible.name: text
            onClicked: MyApp.quit()
        }
    }
}
