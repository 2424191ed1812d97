/*
 * Decides which of two chats stands first on the sorted tabs, by unread state where the tab asks
 * for it and then by the last message's time.
 */
#include "screens_desktop/chat/list/ChatOrder.h"

#include "core/infrastructure/firebase/service/DbService.h"

namespace {

// Newest last message first; chats without one after all others.
bool newerLastMessage(const fire::FireChat& a, const fire::FireChat& b) {
    const auto& la = a.lastMessage();
    const auto& lb = b.lastMessage();
    // Two chats without a message compare false both ways, which the strict weak ordering of
    // std::stable_sort requires.
    if (!la || !lb)
        return la.has_value() && !lb.has_value();
    return la->sentAt() > lb->sentAt();
}

}  // namespace

bool ChatOrder::isSorted(const QString& chatType) {
    return chatType == DbService::kMy || chatType == DbService::kOther;
}

bool ChatOrder::before(const QString& chatType, const fire::FireChat& a, const fire::FireChat& b) {
    if (chatType == DbService::kMy) {
        const bool unreadA = a.unreadCount() > 0;
        const bool unreadB = b.unreadCount() > 0;
        // Just having unread messages counts, not how many: 3 against 1 goes on to the message
        // time.
        if (unreadA != unreadB)
            return unreadA;
        return newerLastMessage(a, b);
    }
    if (chatType == DbService::kOther)
        return newerLastMessage(a, b);
    return false;
}
