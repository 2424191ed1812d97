/*
 * Chooses a sound for each notification and passes both to a driver it creates in init(). The
 * chosen name is stored, so a notification without a widget repeats the sound of the one before
 * it.
 */
#include "domains/app/services/notification/NotificationService.h"

#include "core/async/Detach.h"
#include "core/platform/LocalNotifier.h"
#include "core/platform/WindowControl.h"
#include "core/storage/KeyValueStore.h"
#include "domains/app/services/AppService.h"
#include "domains/app/services/notification/NotifyDriver.h"

NotificationService::NotificationService(AppService* appService, KeyValueStore* keyValues,
                                         LocalNotifier* notifier, WindowControl* window,
                                         QObject* parent)
    : QObject(parent)
    , m_appService(appService)
    , m_keyValues(keyValues)
    , m_notifier(notifier)
    , m_window(window) {}

NotificationService::~NotificationService() = default;

void NotificationService::init() {
    // A repeated call keeps the existing driver.
    if (m_driver)
        return;
    m_driver = new NotifyDriver(m_notifier, m_window, this);
    detach(m_driver->init(), "NotifyDriver.init");
}

void NotificationService::notify(NotifyElement element) {
    // Before init() there is no driver, and the notification is dropped.
    if (!m_driver)
        return;
    // Worked out first, because the element is moved away in the next statement.
    auto sound = _getNotifySound(element.widgetId);
    detach(m_driver->notify(std::move(element), std::move(sound)), "NotifyDriver.notify");
}

std::optional<QString> NotificationService::_getNotifySound(std::optional<qint64> widgetId) {
    QString name = kDefaultSound;
    if (!widgetId) {
        name = _getSoundInCache().value_or(kDefaultSound);
    } else if (m_appService) {
        // Without settings for the widget the default sound stays.
        if (const auto settings = m_appService->getWidgetSettings(*widgetId))
            name = settings->messageSound();
    }
    // Saved before the test for silence, so "disabled" is remembered too: after a muted widget's
    // message, a reminder without a widget is silent as well.
    _saveSound(name);
    if (name == kNoSound)
        return std::nullopt;
    return name;
}

void NotificationService::_saveSound(const QString& name) {
    if (m_keyValues)
        m_keyValues->setValue(kSoundKey, name);
}

std::optional<QString> NotificationService::_getSoundInCache() const {
    if (!m_keyValues || !m_keyValues->contains(kSoundKey))
        return std::nullopt;
    return m_keyValues->value(kSoundKey).toString();
}
