#pragma once

#include "core/Export.h"

// Hands the memory that the allocator keeps free back to the system, where the C library can
// (glibc's malloc_trim); elsewhere it does nothing. A bulk load frees its parsed answers at
// once, and glibc keeps such freed memory for later use unless asked to give it back.
PARLORA_APP_EXPORT void releaseFreedMemory();
