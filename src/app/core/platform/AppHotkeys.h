#pragma once

#include <QObject>
#include <QUuid>

#include <functional>

#include "core/Export.h"

// Keys that act wherever the keyboard focus lies inside the application's windows (never
// system-wide), each registered under its own identifier so that its owner removes exactly
// what it added. A key pressed while a popup inside the window holds the focus is left to that
// popup. The latest registration of a key acts; the action runs on key-down and the key is
// consumed.
class PARLORA_APP_EXPORT AppHotkeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // `key` is a Qt::Key, pressed without modifiers. Registering an identifier again replaces it.
    virtual void registerHotkey(const QUuid& id, int key, std::function<void()> action) = 0;
    // Removing an identifier that is not registered does nothing.
    virtual void unregisterHotkey(const QUuid& id) = 0;
    virtual bool isRegistered(const QUuid& id) const = 0;
};
