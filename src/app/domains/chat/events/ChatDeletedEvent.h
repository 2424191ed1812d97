#pragma once

// A chat was removed from the live store.
struct ChatDeletedEvent {};
