// Address space for long-lived stores that a frame walks end to end: mapped
// in one piece on a large-page boundary and offered to the kernel for large
// pages, so that a walk over many objects costs few address-translation
// misses. Where the kernel gives no large pages the memory behaves as any
// other anonymous mapping: pages are committed as they are first touched.
#pragma once

#include <cstddef>

/// The large-page size the mappings are aligned to (2 MiB).
constexpr size_t kLargePageBytes = size_t{2} << 20;

/// A zeroed, writable mapping of `bytes` (rounded up to whole large pages)
/// starting on a large-page boundary; null for 0 bytes and when the system
/// refuses it. Its first `plainBytes` (rounded up to whole large pages) stay
/// on ordinary pages, so that a user touching only that much commits no more
/// than it touches. It is never given back: the caller keeps it for the
/// process's life.
void* LargePages_Map(size_t bytes, size_t plainBytes = 0);
