/*
 * Keeps chats in two linked indexes: m_bySince is ordered by start time, and m_entries maps each
 * chat key to its position there. Both must change together.
 */
#include "core/infrastructure/firebase/service/OtherPendingChats.h"

qint64 OtherPendingChats::value(const QString& chatKey, qint64 fallback) const {
    const auto entry = m_entries.constFind(chatKey);
    return entry == m_entries.cend() ? fallback : (*entry)->first;
}

void OtherPendingChats::insert(const QString& chatKey, qint64 since) {
    // Without this, re-inserting a key would leave its old time behind in m_bySince.
    remove(chatKey);
    m_entries.insert(chatKey, m_bySince.emplace(since, chatKey));
}

bool OtherPendingChats::remove(const QString& chatKey) {
    const auto entry = m_entries.constFind(chatKey);
    if (entry == m_entries.cend())
        return false;
    // Must come first, since `entry` holds the position to erase.
    m_bySince.erase(*entry);
    m_entries.erase(entry);
    return true;
}

void OtherPendingChats::clear() {
    m_bySince.clear();
    m_entries.clear();
}

QStringList OtherPendingChats::startedBy(qint64 time) const {
    QStringList keys;
    // Times ascend, so the scan stops at the first later one: with 100, 200 and 300, a time of 200
    // yields the first two.
    for (auto it = m_bySince.cbegin(); it != m_bySince.cend() && it->first <= time; ++it)
        keys.append(it->second);
    return keys;
}

bool operator==(const OtherPendingChats& a, const OtherPendingChats& b) {
    if (a.size() != b.size())
        return false;
    for (const auto& [since, chatKey] : a.m_bySince) {
        const auto other = b.m_entries.constFind(chatKey);
        if (other == b.m_entries.cend() || (*other)->first != since)
            return false;
    }
    return true;
}
