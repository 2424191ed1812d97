#pragma once

#include "core/infrastructure/firebase/models/FireChat.h"

// The operator left a chat; `chat` is the chat as stored before leaving.
struct ChatLeavedEvent {
    fire::FireChat chat;
};
