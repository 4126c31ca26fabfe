// Size-class pools and header-tagged blocks under one recursive lock. Small
// blocks are a free-list pop; larger ones carry a 16-byte header with two
// magic words so every entry point can recognise them.
#include "core/memory_manager.h"

#include <atomic>
#include <cstdio>
#include <execinfo.h>
#include <malloc.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

#include "core/alloc_log.h"
#include "core/console.h"
#include "core/process_end.h"
#include "core/way_out.h"

namespace {

std::recursive_mutex& Mutex()
{
    // Created on first use by whichever entry point runs first, never destroyed:
    // static destructors of other files may still free blocks.
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

struct PoolPage {
    PoolPage* next;  // link to the next page of the same pool
};

struct SmallBlockPool {
    int32_t classSize;
    int32_t region;  // bytes of the block region after the link word
    PoolPage* pages;
    void* freeList;
    // Blocks of the newest page not handed out yet: a page is carved (and
    // filled) block by block as it is used, so a page costs memory only
    // for what is taken from it.
    uint8_t* carve;
    uint8_t* carveEnd;
    int32_t used;
    int32_t free;
    int32_t pageCount;
};

constexpr int kPoolCount = 5;
SmallBlockPool s_pools[kPoolCount] = {
    {8, 131072, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
    {16, 262144, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
    {32, 262144, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
    {64, 524288, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
    {128, 524288, nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
};

/// Block region of one page, kept sorted by start so a release finds the
/// owning pool by binary search instead of walking every page list.
struct PageRange {
    uintptr_t start;
    uintptr_t end;
    SmallBlockPool* pool;
};
PageRange* s_ranges = nullptr;  // system allocator block; plain data, no constructor
int32_t s_rangeCount = 0;
int32_t s_rangeCapacity = 0;

MemoryManagerStats s_stats = {0, 0, 0, 0};
int32_t s_arenaSize = 64 * 1024 * 1024;

}  // namespace

MemoryManagerHooks g_MemoryManagerHooks;

void MemoryManager_DebugPrint(const char* text)
{
    g_MemoryManagerHooks.debugConsole(text);
}

namespace {

int PoolIndexFor(int32_t size)
{
    if (size <= 8) return 0;
    if (size <= 16) return 1;
    if (size <= 32) return 2;
    if (size <= 64) return 3;
    return 4;
}

uint8_t* RegionStart(PoolPage* page) { return reinterpret_cast<uint8_t*>(page) + sizeof(PoolPage); }

void* SystemAlloc(size_t bytes)
{
    void* p = std::malloc(bytes);
    if (p == nullptr)
        MemoryManager_OutOfMemory(static_cast<long long>(bytes));
    return p;
}

void Ranges_Add(uintptr_t start, uintptr_t end, SmallBlockPool* pool)
{
    if (s_rangeCount == s_rangeCapacity) {
        int32_t capacity = s_rangeCapacity > 0 ? s_rangeCapacity * 2 : 64;
        auto* grown = static_cast<PageRange*>(SystemAlloc(static_cast<size_t>(capacity) * sizeof(PageRange)));
        if (s_rangeCount > 0)
            std::memcpy(grown, s_ranges, static_cast<size_t>(s_rangeCount) * sizeof(PageRange));
        std::free(s_ranges);
        s_ranges = grown;
        s_rangeCapacity = capacity;
    }
    int32_t at = s_rangeCount;
    while (at > 0 && s_ranges[at - 1].start > start) {
        s_ranges[at] = s_ranges[at - 1];
        at--;
    }
    s_ranges[at] = {start, end, pool};
    s_rangeCount++;
}

void Pool_AddPage(SmallBlockPool& pool)
{
    size_t pageSize = sizeof(PoolPage) + static_cast<size_t>(pool.region);
    auto* page = static_cast<PoolPage*>(SystemAlloc(pageSize));
    page->next = pool.pages;
    pool.pages = page;
    pool.pageCount++;
    auto regionStart = reinterpret_cast<uintptr_t>(RegionStart(page));
    Ranges_Add(regionStart, regionStart + static_cast<uintptr_t>(pool.region), &pool);
    uintptr_t cls = static_cast<uintptr_t>(pool.classSize);
    uintptr_t first = (reinterpret_cast<uintptr_t>(RegionStart(page)) + cls) & ~(cls - 1);
    int32_t count = pool.region / pool.classSize - 1;
    pool.carve = reinterpret_cast<uint8_t*>(first);
    pool.carveEnd = pool.carve + static_cast<size_t>(count) * static_cast<size_t>(cls);
    pool.free += count;
}

void* Pool_Alloc(int32_t size, bool clear)
{
    SmallBlockPool& pool = s_pools[PoolIndexFor(size)];
    void** block = static_cast<void**>(pool.freeList);
    if (block != nullptr) {
        pool.freeList = *block;
    } else {
        if (pool.carve == pool.carveEnd)
            Pool_AddPage(pool);
        // A block never handed out holds the page filler.
        block = reinterpret_cast<void**>(pool.carve);
        pool.carve += pool.classSize;
        if (!clear)
            std::memset(block, 0x78, static_cast<size_t>(pool.classSize));
    }
    pool.free--;
    pool.used++;
    if (clear)
        std::memset(block, 0, static_cast<size_t>(pool.classSize));
    return block;
}

/// The pool whose pages contain the pointer, or null. Pages never overlap,
/// so at most one range can hold it.
SmallBlockPool* Pool_Owning(const void* p)
{
    auto addr = reinterpret_cast<uintptr_t>(p);
    int32_t lo = 0;
    int32_t hi = s_rangeCount;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (s_ranges[mid].start <= addr) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0)
        return nullptr;
    const PageRange& range = s_ranges[lo - 1];
    return addr < range.end ? range.pool : nullptr;
}

// The magic words of a foreign pointer lie outside its block; reading them is
// the documented test, so keep the address sanitizer out of it.
__attribute__((no_sanitize("address")))
bool IsTracked(const void* p)
{
    if (p == nullptr) return false;
    const auto* words = static_cast<const uint32_t*>(p);
    return words[-3] == MEMORY_MAGIC_1 && words[-2] == MEMORY_MAGIC_2;
}

TrackedBlockHeader* HeaderOf(const void* p)
{
    return reinterpret_cast<TrackedBlockHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - sizeof(TrackedBlockHeader));
}

/// For an aligned pointer: the underlying tracked block, else null.
__attribute__((no_sanitize("address")))
void* AlignedBase(const void* p, uint32_t* distanceOut)
{
    if (p == nullptr) return nullptr;
    uint32_t word = static_cast<const uint32_t*>(p)[-1];
    if ((word & 0x80000000u) == 0) return nullptr;
    uint32_t distance = word & 0x7FFFFFFFu;
    if (distance >= 8192) return nullptr;
    void* base = const_cast<uint8_t*>(static_cast<const uint8_t*>(p)) - distance;
    if (!IsTracked(base)) return nullptr;
    if (distanceOut != nullptr) *distanceOut = distance;
    return base;
}

void Stats_Add(int32_t size, int32_t blocks)
{
    s_stats.totalBytes += size;
    s_stats.totalBytes2 += size;
    s_stats.totalBytes3 += size;
    s_stats.liveBlocks += blocks;
}

void* Tracked_Alloc(int32_t size, bool clear)
{
    auto* header = static_cast<TrackedBlockHeader*>(SystemAlloc(static_cast<size_t>(size) + sizeof(TrackedBlockHeader)));
    header->size = size;
    header->magic1 = MEMORY_MAGIC_1;
    header->magic2 = MEMORY_MAGIC_2;
    header->zero = 0;
    Stats_Add(size, 1);
    void* p = header + 1;
    if (clear)
        std::memset(p, 0, static_cast<size_t>(size));
    return p;
}

void Tracked_Free(void* p)
{
    TrackedBlockHeader* header = HeaderOf(p);
    Stats_Add(-header->size, -1);
    // Wipe the magic so a stale pointer is no longer taken for a live block.
    header->magic1 = 0;
    header->magic2 = 0;
    std::free(header);
}

void* Alloc_Locked(int32_t size, bool clear)
{
    if (size <= MEMORY_POOL_MAX)
        return Pool_Alloc(size, clear);
    return Tracked_Alloc(size, clear);
}

void Free_Locked(void* p)
{
    if (SmallBlockPool* pool = Pool_Owning(p)) {
        *static_cast<void**>(p) = pool->freeList;
        pool->freeList = p;
        pool->used--;
        pool->free++;
        return;
    }
    if (IsTracked(p)) {
        Tracked_Free(p);
        return;
    }
    if (void* base = AlignedBase(p, nullptr)) {
        // The aligned pointer itself never reaches the system's free.
        Tracked_Free(base);
        return;
    }
    std::free(p);
}

// Memory for the program's operator new (below): a request that cannot be
// met ends the run through MemoryManager_OutOfMemory with its size, which a
// C++ new handler is never told. Sanitizer builds take the sanitizer's own
// nothrow forms, so its new/delete pairing checks stay; elsewhere new is
// malloc or aligned_alloc, as the C++ library's own new is, and the
// library's delete (free) goes on releasing it.
void* NewOrEnd(std::size_t size, std::size_t alignment, bool array)
{
    void* p = nullptr;
#if defined(__SANITIZE_ADDRESS__)
    const std::align_val_t al{alignment};
    if (alignment == 0)
        p = array ? ::operator new[](size, std::nothrow) : ::operator new(size, std::nothrow);
    else
        p = array ? ::operator new[](size, al, std::nothrow) : ::operator new(size, al, std::nothrow);
#else
    (void)array;
    const std::size_t n = size != 0 ? size : 1;
    if (alignment == 0)
        p = std::malloc(n);
    else if (n <= SIZE_MAX - alignment)
        p = std::aligned_alloc(alignment, (n + alignment - 1) / alignment * alignment);
#endif
    if (p == nullptr)
        MemoryManager_OutOfMemory(static_cast<long long>(size));
    return p;
}

/// Blocks up to 32 MB come from the heap, not from mappings of their own,
/// and up to 64 MB of free heap top is kept. A mapped block that grows is
/// moved by the kernel (page tables rewritten, TLB flushed) and a freed one
/// is unmapped, while a heap block at the top grows in place: a script array
/// grown element by element reached ten such moves per megabyte. These are
/// the limits the C library itself moves to once a large block has been
/// freed; fixing them from the start makes the first large arrays of a run
/// as cheap as the later ones.
void UseHeapForGrowingBlocks()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

/// Address space held back from the start for the end of a run that ran out
/// of memory: given back first, it lets the report and the writing of the
/// game's files allocate what they need when a limit (an address-space
/// limit, a strict commit limit) was reached. Its pages are never touched,
/// so it costs no memory. Under a limit too tight for the full size a
/// smaller one is held (halving down to the least the end needs), so the
/// files are still written there.
constexpr size_t kReserveBytes = size_t{32} << 20;
constexpr size_t kLeastReserveBytes = size_t{1} << 20;
std::atomic<void*> s_reserve{nullptr};
size_t s_reserveBytes = 0;

void TakeReserve()
{
    for (size_t bytes = kReserveBytes; bytes >= kLeastReserveBytes; bytes /= 2) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            s_reserveBytes = bytes;
            s_reserve = p;
            return;
        }
    }
}

void ReleaseReserve()
{
    if (void* p = s_reserve.exchange(nullptr))
        munmap(p, s_reserveBytes);
}

/// Sets the heap limits, holds the reserve back and opens the log before the
/// program's entry and before other static initialisers that run later in
/// link order.
struct StaticInit {
    StaticInit()
    {
        UseHeapForGrowingBlocks();
        TakeReserve();
        MemoryManager_Init();
    }
};
__attribute__((init_priority(102))) StaticInit s_staticInit;

}  // namespace

void* operator new(std::size_t size) { return NewOrEnd(size, 0, false); }
void* operator new[](std::size_t size) { return NewOrEnd(size, 0, true); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return NewOrEnd(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return NewOrEnd(size, static_cast<std::size_t>(alignment), true);
}

void MemoryManager_Lock() { Mutex().lock(); }
void MemoryManager_Unlock() { Mutex().unlock(); }

void MemoryManager_Init()
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    MemLog_OpenFromCommandLine();
}

void* MemoryManager_Alloc(int32_t size, const char* /*file*/, int /*line*/, bool clear)
{
    if (size == 0)
        return nullptr;
    if (size < 0)
        MemoryManager_OutOfMemory(static_cast<long long>(static_cast<uint32_t>(size)));
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    void* p = Alloc_Locked(size, clear);
    MemLog_Alloc(MEMLOG_ALLC, nullptr, p, size);
    return p;
}

void* MemoryManager_AllocAligned(int32_t size, int32_t alignment, const char* file, int line, bool clear)
{
    if (size == 0)
        return nullptr;
    if (alignment < 1 || alignment >= 8192 || (alignment & (alignment - 1)) != 0)
        alignment = 16;
    if (size < 0 || size > INT32_MAX - alignment)
        MemoryManager_OutOfMemory(static_cast<long long>(static_cast<uint32_t>(size)));
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // Always a tracked block, so an aligned pointer can be traced back to it.
    int32_t total = size + alignment - 1;
    if (total <= MEMORY_POOL_MAX)
        total = MEMORY_POOL_MAX + 1;
    auto* base = static_cast<uint8_t*>(Tracked_Alloc(total, false));
    auto addr = reinterpret_cast<uintptr_t>(base);
    uintptr_t aligned = (addr + static_cast<uintptr_t>(alignment) - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    auto* p = reinterpret_cast<uint8_t*>(aligned);
    if (p != base) {
        // The gap is cleared so nothing in it can pass for a tracked header.
        std::memset(base, 0, static_cast<size_t>(p - base));
        reinterpret_cast<uint32_t*>(p)[-1] = 0x80000000u + static_cast<uint32_t>(p - base);
    }
    if (clear)
        std::memset(p, 0, static_cast<size_t>(size));
    MemLog_Alloc(MEMLOG_ALLC, nullptr, p, size);
    (void)file;
    (void)line;
    return p;
}

void MemoryManager_Free(void* block)
{
    if (block == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    MemLog_Free(block);
    Free_Locked(block);
}

void* MemoryManager_Realloc(void* block, int32_t size, const char* file, int line)
{
    if (block == nullptr)
        return MemoryManager_Alloc(size, file, line, true);
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    uint32_t capacity;
    if (SmallBlockPool* pool = Pool_Owning(block)) {
        capacity = static_cast<uint32_t>(pool->classSize);
    } else if (IsTracked(block)) {
        capacity = static_cast<uint32_t>(HeaderOf(block)->size);
    } else if (void* base = AlignedBase(block, &capacity)) {
        // Usable bytes behind the aligned pointer: growing past them moves.
        capacity = static_cast<uint32_t>(HeaderOf(base)->size) - capacity;
    } else {
        // Not ours: its size is unknown, so it is left alone and the caller
        // gets a fresh zero-filled block instead of a crash.
        MemoryManager_DebugPrint("Why are we reallocing a block that we didn't alloc?!\n");
        return size > 0 ? MemoryManager_Alloc(size, file, line, true) : nullptr;
    }
    if (static_cast<uint32_t>(size) <= capacity)
        return block;
    if (size < 0)
        MemoryManager_OutOfMemory(static_cast<long long>(static_cast<uint32_t>(size)));
    if (IsTracked(block) && !MemLog_IsOpen()) {
        // Large blocks grow through the system's realloc, which can extend in
        // place: arrays grown one element at a time stay linear, not quadratic.
        // With an allocation log open a growth stays a move to a new block, so
        // the log never shows one address allocated before it is released.
        TrackedBlockHeader* header = HeaderOf(block);
        auto* grown = static_cast<TrackedBlockHeader*>(std::realloc(header, static_cast<size_t>(size) + sizeof(TrackedBlockHeader)));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(size));
        grown->size = size;
        Stats_Add(size - static_cast<int32_t>(capacity), 0);
        auto* p = reinterpret_cast<uint8_t*>(grown + 1);
        std::memset(p + capacity, 0, static_cast<size_t>(size) - capacity);
        return p;
    }
    void* fresh = MemoryManager_Alloc(size, file, line, true);
    std::memcpy(fresh, block, capacity);
    MemoryManager_Free(block);
    return fresh;
}

void* MemoryManager_ReallocVar(void** variable, int32_t size, const char* file, int line)
{
    *variable = MemoryManager_Realloc(*variable, size, file, line);
    return *variable;
}

bool MemoryManager_IsAllocated(const void* block)
{
    if (block == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (Pool_Owning(block) != nullptr)
        return false;
    return IsTracked(block) || AlignedBase(block, nullptr) != nullptr;
}

int32_t MemoryManager_GetSize(const void* block)
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return HeaderOf(block)->size & 0x7FFFFFFF;
}

void MemoryManager_DumpTotal()
{
    char text[96];
    int32_t total;
    {
        std::lock_guard<std::recursive_mutex> lock(Mutex());
        total = s_stats.totalBytes;
    }
    std::snprintf(text, sizeof text, "Total memory used = %d(0x%08lx) bytes\n", total,
                  static_cast<unsigned long>(static_cast<uint32_t>(total)));
    MemoryManager_DebugPrint(text);
}

void MemoryManager_MainLoopStart() {}
void MemoryManager_FrameTick() {}

MemoryManagerStats MemoryManager_GetStats()
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return s_stats;
}

SmallBlockPoolInfo MemoryManager_GetPoolInfo(int classIndex)
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (classIndex < 0 || classIndex >= kPoolCount)
        return {0, 0, 0, 0};
    const SmallBlockPool& pool = s_pools[classIndex];
    return {pool.classSize, pool.pageCount, pool.used, pool.free};
}

bool MemoryManager_CheckPools()
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    for (SmallBlockPool& pool : s_pools) {
        for (void* p = pool.freeList; p != nullptr; p = *static_cast<void**>(p)) {
            if (Pool_Owning(p) != &pool)
                return false;
        }
    }
    return true;
}

void* MemoryManager_AllocArena(int32_t* sizeOut)
{
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    while (s_arenaSize >= 1024 * 1024) {
        if (void* arena = std::malloc(static_cast<size_t>(s_arenaSize))) {
            auto* header = static_cast<uint32_t*>(arena);
            header[0] = 0;
            header[1] = 0;
            header[2] = 0;
            header[3] = static_cast<uint32_t>(s_arenaSize - 16);
            if (sizeOut != nullptr) *sizeOut = s_arenaSize;
            return arena;
        }
        s_arenaSize /= 2;
    }
    if (sizeOut != nullptr) *sizeOut = 0;
    return nullptr;
}

char* StackTrace_Format()
{
    void* frames[100];
    int count = backtrace(frames, 100);
    char** symbols = backtrace_symbols(frames, count);
    char* text = nullptr;
    char* cursor = nullptr;
    int32_t capacity = 0;
    // Every frame after the first (this function), numbered counting down.
    for (int i = 1; i < count; i++) {
        char line[1024];
        std::snprintf(line, sizeof line, "%i: %s - 0x%0X\r\n", count - i, symbols != nullptr ? symbols[i] : "?",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(frames[i])));
        size_t length = std::strlen(line);
        int64_t used = cursor - text;
        if (used + static_cast<int64_t>(length) + 1 > capacity) {
            capacity = static_cast<int32_t>((used + static_cast<int64_t>(length) + 1) * 2);
            text = static_cast<char*>(MemoryManager_Realloc(text, capacity, __FILE__, __LINE__));
            cursor = text + used;
        }
        std::memcpy(cursor, line, length + 1);
        cursor += length;
    }
    std::free(symbols);
    if (text == nullptr)
        text = static_cast<char*>(MemoryManager_Alloc(1, __FILE__, __LINE__, true));
    return text;
}

void MemoryManager_OutOfMemory(long long size)
{
    // The end below writes files and may allocate: a failure there (or on
    // another thread meanwhile) ends the process at once.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        if (WayOut_IsWriting())
            g_MemoryManagerHooks.nameUnwrittenFiles();
        Process_EndNow(-1);
    }
    ReleaseReserve();
    char line[80];
    std::snprintf(line, sizeof line, "Out of Memory allocating %lld bytes\n", size);
    // standard output carries the report; standard error and the output
    // file too, where a headless run's other fatal reports go
    std::fputs(line, stdout);
    std::fflush(stdout);
    std::fputs(line, stderr);
    Console_AppendToOutputFile(line);
    g_MemoryManagerHooks.writeGameFiles();
    if (!Console_IsHeadless())
        g_MemoryManagerHooks.fatalBox("Out of Memory!", "Fatal Memory Error");
    Process_EndNow(-1);
}
