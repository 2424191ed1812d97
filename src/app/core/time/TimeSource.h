#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>

#include "core/Export.h"

// A timer whose clock is the TimeSource that made it: real for the application, virtual in
// tests, so every wait in the code (ticks, debouncers, keep-alives, reminders) runs without
// sleeping under test.
class PARLORA_APP_EXPORT AbstractTimer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

// Now and timers. Everything that waits or reads the time takes one of these.
class PARLORA_APP_EXPORT TimeSource {
public:
    virtual ~TimeSource() = default;

    // Milliseconds since the epoch, UTC.
    virtual qint64 nowMs() const = 0;
    virtual std::unique_ptr<AbstractTimer> createTimer(QObject* parent = nullptr) = 0;

    // The real clock and QTimer. Stateless, shared by the whole process.
    static TimeSource& system();
};

// Resumes after `ms` on the given time source.
PARLORA_APP_EXPORT QCoro::Task<> delay(TimeSource& time, int ms);
