#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include "core/Export.h"

class AppUpdater;
class WindowControl;

// The root of the application: the C++ side of Main.qml. It keeps the window open against the
// close button (which only minimises), lets the updater close it, and offers the way out.
//
// Closing really happens only after the close prevention is lifted: by `quit()` (the tray's
// quit item, or the window's own quit action where no tray exists) or by the updater's
// before-quit, which hides the window.
class PARLORA_APP_EXPORT MyApp final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        bool trayAvailable READ trayAvailable WRITE setTrayAvailable NOTIFY trayAvailableChanged)

public:
    // Either pointer may be null (a platform without that plug-in).
    MyApp(WindowControl* window, AppUpdater* updater, QObject* parent = nullptr);
    ~MyApp() override;

    static MyApp* create(QQmlEngine*, QJSEngine*);

    // Whether a tray icon with its own quit item is on screen. Without one the window shows
    // a quit action of its own.
    bool trayAvailable() const { return m_trayAvailable; }
    void setTrayAvailable(bool available);

    // Lifts the close prevention and closes the window; the host quits after its last window.
    Q_INVOKABLE void quit();

    void onWindowClose();
    // Fires WindowEvent on the application event bus; dropped before AppController exists.
    void onWindowEvent(const QString& eventName);
    void onUpdaterBeforeQuitForUpdate();

signals:
    void trayAvailableChanged();

private:
    QPointer<WindowControl> m_window;
    QPointer<AppUpdater> m_updater;
    bool m_trayAvailable = false;
};
