#include "core/infrastructure/firebase/service/UnreadCounts.h"

qint64 UnreadCounts::value(const QString& chatKey, qint64 fallback) const {
    return m_buckets[bucketOf(chatKey)].value(chatKey, fallback);
}

bool UnreadCounts::contains(const QString& chatKey) const {
    return m_buckets[bucketOf(chatKey)].contains(chatKey);
}

QHash<QString, qint64> UnreadCounts::toHash() const {
    QHash<QString, qint64> result;
    result.reserve(m_size);
    for (const auto& bucket : m_buckets)
        for (auto it = bucket.cbegin(); it != bucket.cend(); ++it)
            result.insert(it.key(), it.value());
    return result;
}

QList<QString> UnreadCounts::keys() const {
    QList<QString> result;
    result.reserve(m_size);
    for (const auto& bucket : m_buckets) result += bucket.keys();
    return result;
}

qint64 UnreadCounts::insert(const QString& chatKey, qint64 count) {
    auto& bucket = m_buckets[bucketOf(chatKey)];
    // Reading first leaves a shared bucket alone when nothing changes.
    const auto held = bucket.constFind(chatKey);
    if (held != bucket.cend()) {
        const qint64 previous = held.value();
        if (previous != count)
            bucket.insert(chatKey, count);
        return previous;
    }
    bucket.insert(chatKey, count);
    ++m_size;
    return 0;
}

qint64 UnreadCounts::remove(const QString& chatKey) {
    auto& bucket = m_buckets[bucketOf(chatKey)];
    const auto held = bucket.constFind(chatKey);
    if (held == bucket.cend())
        return 0;
    const qint64 previous = held.value();
    bucket.remove(chatKey);
    --m_size;
    return previous;
}

void UnreadCounts::clear() {
    for (auto& bucket : m_buckets) bucket.clear();
    m_size = 0;
}
