#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"
#include "core/platform/CloudOptions.h"

// The platform's push-messaging client and the cloud core it runs on. A pushed message is
// handed over as its data map. Where the platform has no push messaging, the implementation
// has no tokens and no messages, and never signals.
class PARLORA_APP_EXPORT PushMessaging : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Initialises the cloud core with the configured options; called once per process.
    virtual QCoro::Task<> initializeCore(CloudOptions options) = 0;
    // The device's own push token, which the service uses to reach this device.
    virtual QCoro::Task<std::optional<QString>> deviceToken() = 0;
    // The messaging client's registration token.
    virtual QCoro::Task<std::optional<QString>> messagingToken() = 0;
    // The push whose opening started the application, if any.
    virtual QCoro::Task<std::optional<QVariantMap>> initialMessage() = 0;

signals:
    // A push arrived while the application was in front.
    void messageReceived(const QVariantMap& data);
    // The operator opened a push.
    void messageOpened(const QVariantMap& data);
};
