/*
 * Ties the window and updater plug-ins to the root object that QML sees. While close prevention is
 * on, a close request ends in minimising; quit() and the updater's signal both lift it before they
 * act on the window. Window events go on to the event bus of AppController.
 */
#include "main/MyApp.h"

#include "core/platform/AppUpdater.h"
#include "core/platform/WindowControl.h"
#include "core/registry/Registry.h"
#include "domains/app/controllers/AppController.h"
#include "domains/app/events/WindowEvent.h"

MyApp::MyApp(WindowControl* window, AppUpdater* updater, QObject* parent)
    : QObject(parent), m_window(window), m_updater(updater) {
    if (m_window) {
        m_window->setPreventClose(true);
        connect(m_window, &WindowControl::closeRequested, this, &MyApp::onWindowClose);
        connect(m_window, &WindowControl::windowEvent, this, &MyApp::onWindowEvent);
    }
    if (m_updater)
        connect(m_updater, &AppUpdater::beforeQuitForUpdate, this,
                &MyApp::onUpdaterBeforeQuitForUpdate);
}

MyApp::~MyApp() = default;

MyApp* MyApp::create(QQmlEngine*, QJSEngine*) {
    MyApp* app = Registry::instance().find<MyApp>();
    Q_ASSERT_X(app, "MyApp", "the root is registered before Main.qml loads");
    // The registry owns the root. Without this call the QML engine would take over the object
    // returned from create() and delete it a second time.
    QJSEngine::setObjectOwnership(app, QJSEngine::CppOwnership);
    return app;
}

void MyApp::setTrayAvailable(bool available) {
    // An unchanged value returns early, so QML bindings are notified of real changes alone.
    if (m_trayAvailable == available)
        return;
    m_trayAvailable = available;
    emit trayAvailableChanged();
}

void MyApp::quit() {
    if (!m_window)
        return;
    // The prevention must go first: with it still on, the close request would come back to
    // onWindowClose and only minimise the window.
    m_window->setPreventClose(false);
    m_window->close();
}

void MyApp::onWindowClose() {
    if (m_window && m_window->isPreventClose())
        m_window->minimize();
}

void MyApp::onWindowEvent(const QString& eventName) {
    if (auto* app = AppController::to())
        app->eventBus().fire(WindowEvent{eventName});
}

void MyApp::onUpdaterBeforeQuitForUpdate() {
    if (!m_window)
        return;
    m_window->setPreventClose(false);
    m_window->hide();
}
