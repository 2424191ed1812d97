pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Parlora

// The sign-in screen: e-mail and password, and once the account turns out to belong to
// several services, the chooser of the service.
Page {
    id: page

    required property LoginController loginController
    // The controller goes with the route; the page may outlive it by a fade-out.
    readonly property bool choosing: loginController !== null && loginController.services.count > 0

    function submit() {
        if (page.loginController)
            page.loginController.loginBtn()
    }

    objectName: "DLoginPage"
    background: null

    // The form.
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 0
        visible: !page.choosing

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 200
            Layout.bottomMargin: 35
            source: "qrc:/assets/images/logo-parlora.png"
            // Not kept in the shared picture cache after the page has gone.
            cache: false
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 200
        }

        Pane {
            Layout.alignment: Qt.AlignHCenter
            padding: 30
            Material.elevation: 1
            Material.background: AppThemes.white

            background: Rectangle {
                color: AppThemes.white
                radius: 12
            }

            ColumnLayout {
                width: Math.max(100, Math.min(300, implicitWidth))
                spacing: 0

                Label {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 20
                    text: LocaleKeys.loginToOnlineChat
                    color: AppThemes.text
                    font.pixelSize: 21
                    font.weight: 600
                }

                LoginField {
                    id: emailField

                    objectName: "emailField"
                    Accessible.name: LocaleKeys.email
                    Layout.preferredWidth: 300
                    Layout.minimumWidth: 100
                    roundTop: true
                    placeholderText: LocaleKeys.email
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    text: page.loginController ? page.loginController.email : ""
                    onTextEdited: page.loginController.email = text
                    onAccepted: page.submit()
                }

                LoginField {
                    id: passwordField

                    objectName: "passwordField"
                    Accessible.name: LocaleKeys.password
                    Layout.preferredWidth: 300
                    Layout.minimumWidth: 100
                    Layout.topMargin: -1
                    roundTop: false
                    placeholderText: LocaleKeys.password
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: page.loginController ? page.loginController.password : ""
                    onTextEdited: page.loginController.password = text
                    onAccepted: page.submit()
                }

                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 39

                    Label {
                        objectName: "errorLabel"
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: page.loginController ? page.loginController.errorText : ""
                        color: AppThemes.errorRed
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }

                Button {
                    id: loginButton

                    objectName: "loginButton"
                    Accessible.name: LocaleKeys.login
                    Layout.fillWidth: true
                    implicitHeight: 44
                    text: LocaleKeys.login
                    font.pixelSize: 16
                    font.capitalization: Font.MixedCase
                    onClicked: page.submit()

                    contentItem: Label {
                        text: loginButton.text
                        font: loginButton.font
                        color: AppThemes.raisedButtonText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }

                    background: Rectangle {
                        radius: AppThemes.raisedButtonRadius
                        color: loginButton.down ? Qt.darker(AppThemes.raisedButtonBackground, 1.15)
                                                : AppThemes.raisedButtonBackground
                    }
                }

                Label {
                    objectName: "versionLabel"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 6
                    text: page.loginController ? page.loginController.versionText : ""
                    color: AppThemes.grey
                    font.pixelSize: 10
                }
            }
        }
    }

    // The service chooser.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: page.choosing

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 80
            Layout.preferredWidth: 200
            source: "qrc:/assets/images/logo-parlora.png"
            // Not kept in the shared picture cache after the page has gone.
            cache: false
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 200
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 100
            Layout.bottomMargin: 20
            text: LocaleKeys.chooseAService
            color: AppThemes.text
            font.pixelSize: 21
            font.weight: 600
        }

        Column {
            objectName: "serviceCards"
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.preferredWidth: 400
            spacing: 10
            clip: true

            Repeater {
                model: page.loginController ? page.loginController.services : null

                delegate: ServiceCard {
                    required property int serviceId
                    required property string name
                    required property string initial

                    width: 400
                    title: name
                    avatarText: initial
                    onClicked: page.loginController.loginService(serviceId)
                }
            }
        }
    }
}
