#pragma once

#include <optional>

#include "core/infrastructure/firebase/models/FireChat.h"

// A chat was stored by the live store or by a history store, which has re-classified and
// recounted it already. `previousChat` is what was stored under the key before, if anything.
// `fromHistory` marks a chat of a history store (an archived chat): only the views of that
// archived chat care for it, the live chat list, visitor list and notifications ignore it.
struct ChatUpdatedEvent {
    fire::FireChat chat;
    std::optional<fire::FireChat> previousChat;
    bool fromHistory = false;
};
