#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

#include "core/platform/KeepAwake.h"

// The keep-awake lock over the freedesktop ScreenSaver interface: Inhibit while enabled,
// UnInhibit with the cookie when disabled. The desktop also drops the lock when the process
// ends. Without a screen saver service on the bus, enabling only logs.
class ScreenSaverKeepAwake final : public KeepAwake {
    Q_OBJECT

public:
    explicit ScreenSaverKeepAwake(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~ScreenSaverKeepAwake() override;

    void enable() override;
    void disable() override;
    bool isEnabled() const override { return m_wanted; }

private:
    void inhibit();
    void release(quint32 cookie);

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_pending = false;
    std::optional<quint32> m_cookie;
};
