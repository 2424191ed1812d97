#pragma once

#include <QString>

#include "core/Export.h"
#include "core/infrastructure/firebase/models/FireChat.h"

// The order of the chats on each tab of the chat list. "my": chats with unread messages
// first, then the others, each group newest last message first; "other": newest last message
// first; "lost": the store's order, no sorting. A chat without a last message stands after
// every chat with one in its group (the sort never fails on it); equal chats have no order.
class PARLORA_APP_EXPORT ChatOrder final {
public:
    // Whether the tab of `chatType` is kept sorted at all.
    static bool isSorted(const QString& chatType);
    // Whether `a` stands before `b` on the tab of `chatType`; always false on unsorted tabs.
    static bool before(const QString& chatType, const fire::FireChat& a, const fire::FireChat& b);
};
