#pragma once

// The operator joined a chat.
struct ChatJoinedEvent {};
