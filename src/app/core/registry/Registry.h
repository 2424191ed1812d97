#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "core/Export.h"

// The one place that creates, keeps and finds the application's controllers and services,
// by type and an optional tag.
//
// A registration under a type and tag that is already held keeps the held instance and drops
// the newcomer. Removal runs the object's close hook and deletes it later, so bindings that
// still point at it never see a dangling pointer within the current event.
class PARLORA_APP_EXPORT Registry final : public QObject {
    Q_OBJECT

public:
    static Registry& instance();

    // Registers `object` unless the type and tag are already held; returns the held instance.
    template <class T>
    T* put(std::unique_ptr<T> object, const QString& tag = {}, bool permanent = false) {
        auto* held = find<T>(tag);
        if (held)
            return held;
        T* raw = object.release();
        insert(std::type_index(typeid(T)), tag, raw, permanent);
        return raw;
    }

    // Like put(), but `make` runs only when nothing is held, so a losing candidate is never built.
    template <class T, class Make>
    T* findOrCreate(Make&& make, const QString& tag = {}, bool permanent = false) {
        if (auto* held = find<T>(tag))
            return held;
        return put<T>(std::unique_ptr<T>(std::forward<Make>(make)()), tag, permanent);
    }

    template <class T>
    T* find(const QString& tag = {}) const {
        return static_cast<T*>(lookup(std::type_index(typeid(T)), tag));
    }

    template <class T>
    bool isRegistered(const QString& tag = {}) const {
        return find<T>(tag) != nullptr;
    }

    // Removes a non-permanent entry, or any entry when `force` is set. Returns whether it went.
    template <class T>
    bool remove(const QString& tag = {}, bool force = false) {
        return erase(std::type_index(typeid(T)), tag, force);
    }

    // Removes every entry held under `tag`, whatever its type (the controllers of one chat,
    // registered under the chat's key), permanent ones only when `force` is set. Returns how
    // many went. An empty tag removes nothing.
    int removeTagged(const QString& tag, bool force = false);

    // Removes every entry, permanent ones too, in reverse order of registration.
    void clear();

private:
    using Key = std::pair<std::type_index, QString>;
    struct Entry {
        QPointer<QObject> object;
        bool permanent = false;
        quint64 order = 0;
    };

    Registry() = default;
    void insert(std::type_index type, const QString& tag, QObject* object, bool permanent);
    QObject* lookup(std::type_index type, const QString& tag) const;
    bool erase(std::type_index type, const QString& tag, bool force);
    static void close(QObject* object);

    std::map<Key, Entry> m_entries;
    quint64 m_nextOrder = 0;
};
