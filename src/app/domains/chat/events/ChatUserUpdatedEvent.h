#pragma once

#include "core/infrastructure/firebase/models/User.h"

// A realtime user (operator, robot or visitor) was stored and the chats re-classified.
struct ChatUserUpdatedEvent {
    fire::User user;
};
