#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "core/Export.h"

class AbstractTimer;
class TimeSource;

// Runs an action once `delayMs` have passed since the last call; each call replaces the action
// still pending from the call before. Its timer runs on the given time source, so tests move
// virtual time instead of waiting.
class PARLORA_APP_EXPORT Debouncer final : public QObject {
    Q_OBJECT

public:
    Debouncer(TimeSource& time, int delayMs, QObject* parent = nullptr);
    ~Debouncer() override;

    void call(std::function<void()> action);
    // Drops the pending action, if any.
    void cancel();
    bool isPending() const;

private:
    void fire();

    std::unique_ptr<AbstractTimer> m_timer;
    int m_delayMs;
    std::function<void()> m_action;
};
