#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

#include "core/platform/LocalNotifier.h"

// Desktop notifications over the freedesktop Notifications interface. Each notification
// carries the "default" action, so a click on it comes back as `activated`. The body is
// escaped where the server renders markup; the summary is plain text by the protocol.
class FreedesktopNotifier final : public LocalNotifier {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    // The themed sound played for a notification that has a sound.
    static inline const QString kSoundName = QStringLiteral("message-new-instant");

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    QCoro::Task<> initialize() override;
    QCoro::Task<std::optional<quint32>> show(Notification notification) override;

private slots:
    void onActionInvoked(quint32 id, const QString& action);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    QCoro::Task<> readCapabilities();

    QDBusConnection m_bus;
    bool m_signalsConnected = false;
    // What the server said it can do; none until it answered.
    std::optional<bool> m_bodyMarkup;
};
