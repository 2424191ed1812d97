#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>

#include "core/Export.h"

// Chat key → unread count of the chats whose unread messages count for the operator.
//
// A copy is an immutable snapshot that shares its storage with the original until either is
// changed, so the live store hands one to every counters event for next to nothing, a receiver
// may keep it as long as it likes (also after the store is gone), and a later change of the
// store never shows through. The entries sit in buckets that are shared separately, so a change
// after a snapshot copies only the few entries of one bucket; the buckets themselves are held
// behind one shared pointer, so a snapshot costs one reference, not one per bucket.
class PARLORA_APP_EXPORT UnreadCounts final {
public:
    qint64 value(const QString& chatKey, qint64 fallback = 0) const;
    bool contains(const QString& chatKey) const;
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // Unordered: the counts have no order of their own.
    QHash<QString, qint64> toHash() const;
    QList<QString> keys() const;

    // Sets the count of a chat; returns the previous count, 0 when the chat was not held.
    qint64 insert(const QString& chatKey, qint64 count);
    // Removes a chat; returns its count, 0 when it was not held.
    qint64 remove(const QString& chatKey);
    void clear();

    friend bool operator==(const UnreadCounts& a, const UnreadCounts& b) {
        return a.toHash() == b.toHash();
    }

private:
    static constexpr int kBuckets = 32;
    using Buckets = std::array<QHash<QString, qint64>, kBuckets>;
    static qsizetype bucketOf(const QString& chatKey) { return qHash(chatKey) % kBuckets; }
    // The bucket of `chatKey`, to change: the buckets are copied first while a snapshot shares
    // them.
    QHash<QString, qint64>& writableBucket(const QString& chatKey);

    std::shared_ptr<Buckets> m_buckets;
    qsizetype m_size = 0;
};
