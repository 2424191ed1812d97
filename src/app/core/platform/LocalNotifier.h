#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"

// The desktop's notification service. Texts are handed over as plain text: the notifier
// encodes them for whatever the desktop renders.
class PARLORA_APP_EXPORT LocalNotifier : public QObject {
    Q_OBJECT

public:
    struct Notification {
        QString title;
        QString body;
        // The sound to play; none plays no sound at all.
        std::optional<QString> sound;
    };

    using QObject::QObject;

    // Prepares the client; may be called again after a failure.
    virtual QCoro::Task<> initialize() = 0;
    // Shows a notification and answers the identifier the desktop gave it, or none when it
    // could not be shown.
    virtual QCoro::Task<std::optional<quint32>> show(Notification notification) = 0;

signals:
    // The operator clicked the notification `id`.
    void activated(quint32 id);
    // The notification `id` is gone (expired, dismissed or clicked).
    void closed(quint32 id);
};
