#pragma once

#include "core/infrastructure/firebase/models/Counts.h"
#include "core/infrastructure/firebase/service/UnreadCounts.h"

// The live store recounted its chats or visitors. `unreadCounts` is a snapshot of the unread
// counts by chat key at this recount; it never changes afterwards.
struct ChatCountsUpdatedEvent {
    fire::Counts counts;
    UnreadCounts unreadCounts;
};
