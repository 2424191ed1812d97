import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// Shown while a token is turned into a signed-in operator: the logo. When the service cannot
// be reached it also says so and offers to try again at once, to sign out and to quit; it
// tries again by itself meanwhile.
Page {
    id: page

    // Absent when the page is shown without a session controller (tests of the page alone).
    property StartupRetry startup: null
    readonly property bool noConnection: startup !== null && startup.noConnection

    objectName: "SplashPage"

    background: null

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 220
            source: "qrc:/assets/images/parlora_logo.png"
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 220
        }

        ColumnLayout {
            objectName: "noConnectionPanel"
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            visible: page.noConnection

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
                    onClicked: if (page.startup) page.startup.retryNow()
                }

                Button {
                    objectName: "signOutButton"
                    text: LocaleKeys.logout
                    flat: true
                    Accessible.name: text
                    onClicked: if (page.startup) page.startup.signOut()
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
    }
}
