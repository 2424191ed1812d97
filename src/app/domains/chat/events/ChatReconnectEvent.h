#pragma once

// The chat server's socket connected again after a loss; the store reloads right after, and
// open conversations fetch the messages they missed.
struct ChatReconnectEvent {};
