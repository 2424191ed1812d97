#pragma once

#include <QHash>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>

#include <bit>
#include <cstddef>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

// A map that keeps its entries in insertion order, for every place where the order of a map is
// visible (server answers, the live store, per-chat maps).
//
// Replacing the value of a held key keeps its position; removing a key and adding it again
// moves it to the end. Lookups are linear for a handful of entries and go through a hash index
// once the map grows, so a record's small maps stay cheap while the store's large maps stay
// fast. The index holds positions only (the keys stay in the entries): a few bytes per key
// beside the entries, where a hash of its own held a node with a copy of every key. Copies are
// cheap: both parts are implicitly shared Qt containers.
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
        if (m_index) {
            const std::vector<quint32>& table = m_index->positions;
            const std::size_t mask = table.size() - 1;
            for (std::size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
                const quint32 slot = table[i];
                if (slot == kFree)
                    return -1;
                if (m_entries.at(slot - 1).first == key)
                    return slot - 1;
            }
        }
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
        if (m_index && std::size_t(2 * m_entries.size()) <= m_index->positions.size())
            place(m_index->positions.data(), m_index->positions.size() - 1, m_entries.size() - 1);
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
        if (m_index) {
            if (m_entries.size() > kLinearLimit)
                rebuildIndex();
            else
                m_index.reset();
        }
        return true;
    }

    void clear() {
        m_entries.clear();
        m_index.reset();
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
    static constexpr quint32 kFree = 0;

    static std::size_t slotOf(const K& key, std::size_t mask) {
        return std::size_t(qHash(key, QHashSeed::globalSeed())) & mask;
    }

    // Puts the entry at `position` into the first free slot from its key's own (linear probing).
    void place(quint32* table, std::size_t mask, qsizetype position) const {
        std::size_t i = slotOf(m_entries.at(position).first, mask);
        while (table[i] != kFree) i = (i + 1) & mask;
        table[i] = quint32(position + 1);
    }

    // At most half the slots taken, so that a probe soon meets a free one.
    void rebuildIndex() {
        auto* index = new Index;
        index->positions.assign(std::bit_ceil(std::size_t(2 * m_entries.size())), kFree);
        const std::size_t mask = index->positions.size() - 1;
        for (qsizetype i = 0; i < m_entries.size(); ++i) place(index->positions.data(), mask, i);
        m_index = index;
    }

    // Each slot holds an entry's position plus one, or kFree. Behind one pointer: most maps
    // (a record's) are small enough to scan and have none.
    struct Index : QSharedData {
        std::vector<quint32> positions;
    };

    QList<value_type> m_entries;
    QSharedDataPointer<Index> m_index;  // copied when a shared map changes
};
