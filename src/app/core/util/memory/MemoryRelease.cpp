/*
 * Wraps two glibc heap calls, one trimming free memory and one capping the arenas at one.
 */
#include "core/util/memory/MemoryRelease.h"

#include "core/util/records/ParsedJson.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedMemory() {
    ParsedJson::releaseSpareMemory();
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void shareOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}
