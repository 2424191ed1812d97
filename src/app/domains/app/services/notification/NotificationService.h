#pragma once

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

#include "core/Export.h"
#include "domains/app/services/notification/NotifyElement.h"

class AppService;
class KeyValueStore;
class LocalNotifier;
class NotifyDriver;
class WindowControl;

// Picks the sound of each notification and hands it to the driver.
class PARLORA_APP_EXPORT NotificationService final : public QObject {
    Q_OBJECT

public:
    static inline const QString kSoundKey = QStringLiteral("message_sound");
    static inline const QString kDefaultSound = QStringLiteral("chat1");
    static inline const QString kNoSound = QStringLiteral("disabled");

    // Any pointer may be null: no widget settings, no stored sound, no desktop notifier.
    NotificationService(AppService* appService, KeyValueStore* keyValues, LocalNotifier* notifier,
                        WindowControl* window, QObject* parent = nullptr);
    ~NotificationService() override;

    // Makes the driver and starts its initialisation.
    void init();
    void notify(NotifyElement element);

    // The sound for a notification of `widgetId` (or of none), remembered as the last one;
    // none for "disabled".
    std::optional<QString> _getNotifySound(std::optional<qint64> widgetId);

    NotifyDriver* driver() const { return m_driver; }

private:
    void _saveSound(const QString& name);
    std::optional<QString> _getSoundInCache() const;

    QPointer<AppService> m_appService;
    QPointer<KeyValueStore> m_keyValues;
    QPointer<LocalNotifier> m_notifier;
    QPointer<WindowControl> m_window;
    NotifyDriver* m_driver = nullptr;
};
