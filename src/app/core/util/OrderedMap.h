#pragma once

#include <QHash>
#include <QList>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

// A map that keeps its entries in insertion order, for every place where the order of a map is
// visible (server answers, the live store, per-chat maps).
//
// Replacing the value of a held key keeps its position; removing a key and adding it again
// moves it to the end. Lookups are linear for a handful of entries and go through a hash index
// once the map grows, so a record's small maps stay cheap while the store's large maps stay
// fast. Copies are cheap: both parts are implicitly shared Qt containers.
//
// Equality is by content (the same keys with equal values, in any order), as for any map; use
// entries() when the order itself matters.
template <class K, class V>
class OrderedMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using const_iterator = typename QList<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& [key, value] : entries) insert(key, value);
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }
    const QList<value_type>& entries() const { return m_entries; }
    const value_type& at(qsizetype index) const { return m_entries.at(index); }

    // Position of `key` in insertion order, or -1.
    qsizetype indexOf(const K& key) const {
        if (!m_index.isEmpty())
            return m_index.value(key, -1);
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).first == key)
                return i;
        }
        return -1;
    }
    bool contains(const K& key) const { return indexOf(key) >= 0; }

    // The value held under `key`, or nullptr. Valid until the map is next changed.
    const V* find(const K& key) const {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &m_entries.at(i).second;
    }
    V value(const K& key, const V& fallback = V()) const {
        const V* held = find(key);
        return held ? *held : fallback;
    }

    QList<K> keys() const {
        QList<K> result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries) result.append(entry.first);
        return result;
    }
    QList<V> values() const {
        QList<V> result;
        result.reserve(m_entries.size());
        for (const auto& entry : m_entries) result.append(entry.second);
        return result;
    }

    // Room for `size` entries in all, for a map whose size is known before it is filled.
    void reserve(qsizetype size) { m_entries.reserve(size); }

    // Sets `key` to `value`: in place when held, else appended at the end.
    void insert(const K& key, V value) {
        const qsizetype i = indexOf(key);
        if (i >= 0) {
            m_entries[i].second = std::move(value);
            return;
        }
        m_entries.append(value_type(key, std::move(value)));
        if (!m_index.isEmpty())
            m_index.insert(key, m_entries.size() - 1);
        else if (m_entries.size() > kLinearLimit)
            rebuildIndex();
    }

    // Sets `key` to `value` as insert() does, in one lookup; returns the value it replaced.
    std::optional<V> exchange(const K& key, V value) {
        const qsizetype i = indexOf(key);
        if (i >= 0)
            return std::exchange(m_entries[i].second, std::move(value));
        insert(key, std::move(value));
        return std::nullopt;
    }

    // Removes `key`; returns whether it was held.
    bool remove(const K& key) {
        const qsizetype i = indexOf(key);
        if (i < 0)
            return false;
        m_entries.removeAt(i);
        if (!m_index.isEmpty()) {
            if (m_entries.size() > kLinearLimit)
                rebuildIndex();
            else
                m_index.clear();
        }
        return true;
    }

    void clear() {
        m_entries.clear();
        m_index.clear();
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        if (a.size() != b.size())
            return false;
        for (const auto& [key, value] : a.m_entries) {
            const V* other = b.find(key);
            if (!other || !(*other == value))
                return false;
        }
        return true;
    }

private:
    static constexpr qsizetype kLinearLimit = 8;

    void rebuildIndex() {
        m_index.clear();
        m_index.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i) m_index.insert(m_entries.at(i).first, i);
    }

    QList<value_type> m_entries;
    QHash<K, qsizetype> m_index;  // empty while the map is small enough to scan
};
