#pragma once

#include <QHash>
#include <QList>

#include "core/platform/AppHotkeys.h"

// The application's hotkeys as a filter on the application's events: a key-down delivered to
// one of its windows runs the latest registration of that key, unless the focus lies in a popup
// of that window (a menu or a dialog takes its own Escape and arrows). Other applications'
// keys are never seen: nothing is grabbed system-wide.
class EventFilterAppHotkeys final : public AppHotkeys {
    Q_OBJECT

public:
    explicit EventFilterAppHotkeys(QObject* parent = nullptr);
    ~EventFilterAppHotkeys() override;

    void registerHotkey(const QUuid& id, int key, std::function<void()> action) override;
    void unregisterHotkey(const QUuid& id) override;
    bool isRegistered(const QUuid& id) const override { return m_entries.contains(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        int key = 0;
        std::function<void()> action;
    };
    void updateFilter();

    QList<QUuid> m_order;
    QHash<QUuid, Entry> m_entries;
    bool m_filtering = false;
};
