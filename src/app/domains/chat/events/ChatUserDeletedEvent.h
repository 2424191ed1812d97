#pragma once

#include <QString>

// A stored realtime user is gone and the chats re-classified; `userKey` was its store key.
struct ChatUserDeletedEvent {
    QString userKey;
};
