// Marks memory a pool holds free as unusable for the address sanitizer, so
// that a use after free of a pooled block is caught as with the heap's own
// blocks; nothing in other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KINET_ADDRESS_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KINET_ADDRESS_POISON 1
#endif
#endif

#ifdef KINET_ADDRESS_POISON
#include <sanitizer/asan_interface.h>
#endif

inline void Memory_Poison(void* at, size_t size)
{
#ifdef KINET_ADDRESS_POISON
    ASAN_POISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}

inline void Memory_Unpoison(void* at, size_t size)
{
#ifdef KINET_ADDRESS_POISON
    ASAN_UNPOISON_MEMORY_REGION(at, size);
#else
    (void)at;
    (void)size;
#endif
}
