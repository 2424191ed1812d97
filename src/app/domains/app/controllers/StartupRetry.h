#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <functional>
#include <memory>

#include "core/Export.h"
#include "core/infrastructure/socketio/ReconnectBackoff.h"

class AbstractTimer;
class TimeSource;

// What the splash screen shows and offers while the sign-in cannot reach the service: "no
// connection", a retry that comes by itself after a growing delay (2 s doubling to 1 min), a
// retry at once, and a way to sign out. Owned by AppController, which reports each outcome.
class PARLORA_APP_EXPORT StartupRetry final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("StartupRetry belongs to AppController")
    Q_PROPERTY(bool noConnection READ noConnection NOTIFY changed)
    Q_PROPERTY(int attempts READ attempts NOTIFY changed)

public:
    static constexpr int kFirstDelayMs = 2000;
    static constexpr int kMaxDelayMs = 60000;

    // `retry` starts the sign-in again; `signOut` gives it up.
    StartupRetry(TimeSource& time, std::function<void()> retry, std::function<void()> signOut,
                 QObject* parent = nullptr);
    ~StartupRetry() override;

    bool noConnection() const { return m_noConnection; }
    // Failed tries since the last success.
    int attempts() const { return m_attempts; }
    bool isRetryScheduled() const;

    // The sign-in got no answer: say so and try again after the next delay.
    void noAnswer();
    // The service is reachable but a link the sign-in needs is not up yet (it retries itself):
    // say so without scheduling anything.
    void waitingForLink();
    // The sign-in went on (or ended): nothing to say, nothing scheduled.
    void clear();

    Q_INVOKABLE void retryNow();
    Q_INVOKABLE void signOut();

signals:
    void changed();

private:
    void setNoConnection(bool value);

    std::function<void()> m_retry;
    std::function<void()> m_signOut;
    std::unique_ptr<AbstractTimer> m_timer;
    ReconnectBackoff m_backoff;
    bool m_noConnection = false;
    int m_attempts = 0;
};
