#pragma once

#include <QList>
#include <QMap>

#include "core/platform/AppHotkeys.h"

// The application's hotkeys without a window: press() runs the latest registration of a key,
// as the host's plug-in does for a key-down.
class FakeAppHotkeys final : public AppHotkeys {
public:
    struct Entry {
        int key = 0;
        std::function<void()> action;
    };

    void registerHotkey(const QUuid& id, int key, std::function<void()> action) override {
        m_order.removeAll(id);
        m_order << id;
        m_entries[id] = Entry{key, std::move(action)};
    }
    void unregisterHotkey(const QUuid& id) override {
        m_order.removeAll(id);
        m_entries.remove(id);
    }
    bool isRegistered(const QUuid& id) const override { return m_entries.contains(id); }

    // Whether a registration handled the key.
    bool press(int key) {
        for (auto it = m_order.crbegin(); it != m_order.crend(); ++it) {
            const Entry entry = m_entries.value(*it);
            if (entry.key == key) {
                entry.action();
                return true;
            }
        }
        return false;
    }
    int count() const { return int(m_entries.size()); }

private:
    QList<QUuid> m_order;
    QMap<QUuid, Entry> m_entries;
};
