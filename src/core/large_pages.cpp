// Large-page mappings through mmap and madvise.
#include "core/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

#include "core/address_poison.h"
#ifdef KINET_ADDRESS_POISON
#include <sanitizer/lsan_interface.h>
#endif

void* LargePages_Map(size_t bytes, size_t plainBytes)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePageBytes)
        return nullptr;
    const size_t size = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    // One large page more than asked, so that an aligned start fits; the
    // unaligned head and the tail beyond the aligned run are unmapped again.
    const size_t span = size + kLargePageBytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<char*>(mapped);
    const uintptr_t at = reinterpret_cast<uintptr_t>(base);
    char* start = base + ((kLargePageBytes - at % kLargePageBytes) % kLargePageBytes);
    if (start > base)
        munmap(base, static_cast<size_t>(start - base));
    char* end = start + size;
    if (end < base + span)
        munmap(end, static_cast<size_t>(base + span - end));
#ifdef MADV_HUGEPAGE
    // Only advice: a kernel without transparent large pages refuses it and
    // the mapping stays usable with ordinary pages.
    const size_t plain = plainBytes < size ? (plainBytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes : size;
    if (plain < size)
        madvise(start + plain, size - plain, MADV_HUGEPAGE);
#endif
#ifdef KINET_ADDRESS_POISON
    // What the mapping holds may be the only pointer to a heap block: the
    // leak checker scans it as it scans the heap.
    __lsan_register_root_region(start, size);
#endif
    return start;
}
