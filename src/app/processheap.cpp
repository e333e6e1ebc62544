/*
 * Caps glibc's malloc arenas at one; without glibc, does nothing.
 */
#include "app/processheap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void ProcessHeap::shareOneHeap()
{
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}
