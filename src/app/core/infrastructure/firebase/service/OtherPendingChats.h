#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>

#include "core/Export.h"

// The chats waiting to count as "other", each with the moment it began waiting (milliseconds
// since the epoch), ordered by that moment (ties in the order they began). The order lets a
// pass find the chats whose wait is over without looking at the ones still waiting.
class PARLORA_APP_EXPORT OtherPendingChats {
public:
    using BySince = std::multimap<qint64, QString>;

    bool isEmpty() const { return m_bySince.empty(); }
    qsizetype size() const { return qsizetype(m_bySince.size()); }
    bool contains(const QString& chatKey) const { return m_entries.contains(chatKey); }
    // When the chat began waiting, or `fallback` when it does not wait.
    qint64 value(const QString& chatKey, qint64 fallback = 0) const;
    // Every waiting chat as (start, chat key), earliest start first.
    const BySince& bySince() const { return m_bySince; }

    // Records (or moves) the waiting start of the chat.
    void insert(const QString& chatKey, qint64 since);
    // Forgets the chat; returns whether it was waiting.
    bool remove(const QString& chatKey);
    void clear();

    // The chats that began waiting at or before `time`, earliest start first.
    QStringList startedBy(qint64 time) const;

    // The same chats with the same starts.
    friend bool operator==(const OtherPendingChats& a, const OtherPendingChats& b);

private:
    BySince m_bySince;
    QHash<QString, BySince::iterator> m_entries;
};
