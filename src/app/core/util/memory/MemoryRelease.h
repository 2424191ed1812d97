#pragma once

#include "core/Export.h"

// Hands the memory that the allocator keeps free back to the system, where the C library can
// (glibc's malloc_trim); elsewhere it does nothing. A bulk load frees its parsed answers at
// once, and glibc keeps such freed memory for later use unless asked to give it back.
PARLORA_APP_EXPORT void releaseFreedMemory();

// Lets every thread allocate from the one heap of the main thread, where the C library can
// (glibc's arenas); elsewhere it does nothing. Called before the first thread starts. The QML
// type loader's thread otherwise fills an arena of its own with the few megabytes of types it
// keeps, whose free room no other thread can use, while the main heap keeps the free room that
// the loads leave behind.
PARLORA_APP_EXPORT void shareOneHeap();
