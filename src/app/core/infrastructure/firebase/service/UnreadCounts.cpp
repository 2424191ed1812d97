#include "core/infrastructure/firebase/service/UnreadCounts.h"

QHash<QString, qint64>& UnreadCounts::writableBucket(const QString& chatKey) {
    if (!m_buckets)
        m_buckets = std::make_shared<Buckets>();
    else if (m_buckets.use_count() > 1)
        m_buckets = std::make_shared<Buckets>(*m_buckets);
    return (*m_buckets)[bucketOf(chatKey)];
}

qint64 UnreadCounts::value(const QString& chatKey, qint64 fallback) const {
    return m_buckets ? (*m_buckets)[bucketOf(chatKey)].value(chatKey, fallback) : fallback;
}

bool UnreadCounts::contains(const QString& chatKey) const {
    return m_buckets && (*m_buckets)[bucketOf(chatKey)].contains(chatKey);
}

QHash<QString, qint64> UnreadCounts::toHash() const {
    QHash<QString, qint64> result;
    result.reserve(m_size);
    if (!m_buckets)
        return result;
    for (const auto& bucket : *m_buckets)
        for (auto it = bucket.cbegin(); it != bucket.cend(); ++it)
            result.insert(it.key(), it.value());
    return result;
}

QList<QString> UnreadCounts::keys() const {
    QList<QString> result;
    result.reserve(m_size);
    if (!m_buckets)
        return result;
    for (const auto& bucket : *m_buckets) result += bucket.keys();
    return result;
}

qint64 UnreadCounts::insert(const QString& chatKey, qint64 count) {
    // Reading first leaves shared buckets alone when nothing changes.
    if (m_buckets) {
        const auto& bucket = std::as_const(*m_buckets)[bucketOf(chatKey)];
        const auto held = bucket.constFind(chatKey);
        if (held != bucket.cend()) {
            const qint64 previous = held.value();
            if (previous != count)
                writableBucket(chatKey).insert(chatKey, count);
            return previous;
        }
    }
    writableBucket(chatKey).insert(chatKey, count);
    ++m_size;
    return 0;
}

qint64 UnreadCounts::remove(const QString& chatKey) {
    if (!m_buckets)
        return 0;
    const auto& bucket = std::as_const(*m_buckets)[bucketOf(chatKey)];
    const auto held = bucket.constFind(chatKey);
    if (held == bucket.cend())
        return 0;
    const qint64 previous = held.value();
    writableBucket(chatKey).remove(chatKey);
    --m_size;
    return previous;
}

void UnreadCounts::clear() {
    m_buckets.reset();
    m_size = 0;
}
