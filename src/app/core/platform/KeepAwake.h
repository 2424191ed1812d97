#pragma once

#include <QObject>

#include "core/Export.h"

// Keeps the machine from idling into the screen saver or sleep while the operator is marked
// online. Enabling twice holds one lock; disabling without a lock does nothing.
class PARLORA_APP_EXPORT KeepAwake : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void enable() = 0;
    virtual void disable() = 0;
    // Whether a lock is held or being asked for.
    virtual bool isEnabled() const = 0;
};
