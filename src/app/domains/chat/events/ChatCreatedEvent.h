#pragma once

#include "core/infrastructure/firebase/models/FireChat.h"

// A chat under a key that the live store did not hold before was stored and counted.
struct ChatCreatedEvent {
    fire::FireChat chat;
};
