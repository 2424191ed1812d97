#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include "core/Export.h"
#include "domains/app/services/notification/NotifyElement.h"

class LocalNotifier;
class WindowControl;

// Hands notifications to the desktop's notifier and runs their click actions. Actions are kept
// under the identifier the desktop gave each notification, so two notifications never share
// one, and are dropped when their notification closes. A click also brings the window up.
class PARLORA_APP_EXPORT NotifyDriver final : public QObject {
    Q_OBJECT

public:
    // Either pointer may be null (no such plug-in): notifications then go nowhere.
    NotifyDriver(LocalNotifier* notifier, WindowControl* window, QObject* parent = nullptr);

    QCoro::Task<> init();
    // `sound` none: shown without sound.
    QCoro::Task<> notify(NotifyElement element, std::optional<QString> sound);

    // Number of notifications on screen that this driver showed.
    int pendingCount() const { return static_cast<int>(m_shown.size()); }

private:
    void onNotifyReceive(quint32 id);

    QPointer<LocalNotifier> m_notifier;
    QPointer<WindowControl> m_window;
    // Every notification shown and not closed yet, with its click action (maybe empty). The
    // desktop announces clicks of other applications' notifications too: those are not here.
    QHash<quint32, std::function<void()>> m_shown;
};
