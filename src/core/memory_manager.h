// The tracked allocator behind the system's own data: size-class pools for
// small blocks, header-tagged system blocks for larger ones, one recursive lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

/// Header placed directly before every block of more than 128 bytes.
struct TrackedBlockHeader {
    int32_t size;
    uint32_t magic1;  // 0xDEADC0DE
    uint32_t magic2;  // 0xBAADB00B
    uint32_t zero;
};
static_assert(sizeof(TrackedBlockHeader) == 16, "the header is 16 bytes");

constexpr uint32_t MEMORY_MAGIC_1 = 0xDEADC0DEu;
constexpr uint32_t MEMORY_MAGIC_2 = 0xBAADB00Bu;
/// Largest request served by the size-class pools.
constexpr int32_t MEMORY_POOL_MAX = 128;

/// New block of at least `size` bytes (zeroed with `clear`); size 0 gives null.
void* MemoryManager_Alloc(int32_t size, const char* file, int line, bool clear);
/// Block whose address is a multiple of `alignment` (a power of two below 8192).
void* MemoryManager_AllocAligned(int32_t size, int32_t alignment, const char* file, int line, bool clear);
/// Releases a block; null is ignored, foreign pointers go to the system's free.
void MemoryManager_Free(void* block);
/// Grows a block (zero-filling the new space); blocks never shrink.
void* MemoryManager_Realloc(void* block, int32_t size, const char* file, int line);
/// Reallocates `*variable` and stores the result back into it.
void* MemoryManager_ReallocVar(void** variable, int32_t size, const char* file, int line);
/// True for tracked blocks and valid aligned blocks; false for pool blocks.
bool MemoryManager_IsAllocated(const void* block);
/// Requested size of a tracked block (no check is made).
int32_t MemoryManager_GetSize(const void* block);
/// Prints the first byte total on the debug console.
void MemoryManager_DumpTotal();
void MemoryManager_MainLoopStart();
void MemoryManager_FrameTick();
void MemoryManager_Lock();
void MemoryManager_Unlock();
/// Opens the allocation log when "-memlog " is on the command line (at most once).
void MemoryManager_Init();
/// Ends the process after a failed allocation of `size` bytes: frees the
/// address space held back for this end, reports the size on standard error
/// and in the "-output" file, writes the game's files (hook below), shows
/// the box unless headless and ends with -1. A second failure meanwhile ends
/// the process at once.
[[noreturn]] void MemoryManager_OutOfMemory(long long size);

/// Statistics of tracked blocks (pool blocks are not counted).
struct MemoryManagerStats {
    int32_t totalBytes;
    int32_t totalBytes2;
    int32_t totalBytes3;
    int32_t liveBlocks;
};
MemoryManagerStats MemoryManager_GetStats();

/// Counts of one size-class pool, for diagnostics and tests.
struct SmallBlockPoolInfo {
    int32_t classSize;
    int32_t pages;
    int32_t used;
    int32_t free;
};
/// `classIndex` 0..4 for classes 8, 16, 32, 64, 128.
SmallBlockPoolInfo MemoryManager_GetPoolInfo(int classIndex);
/// Walks every free list; false when an entry lies in no page of its pool.
bool MemoryManager_CheckPools();

/// Takes an arena from the system allocator (64 MB halving down to 1 MB);
/// the first 16 bytes hold {0, 0, 0, arena size - 16}. Null when none fits.
void* MemoryManager_AllocArena(int32_t* sizeOut);

/// Writes text on the debug console through the installed hook.
void MemoryManager_DebugPrint(const char* text);

/// A new text (release with MemoryManager_Free) of the current call stack,
/// one "%i: %s - 0x%0X\r\n" line per frame, numbered counting down.
char* StackTrace_Format();

/// What the allocator reaches above it. The platform back end and the
/// consoles each install their field, claimed under its own name.
struct MemoryManagerHooks {
    static constexpr const char* kName = "memory manager";
    /// Shows a fatal message box (text, caption); the desktop back end
    /// installs it. The null row (a headless run) shows none.
    void (*fatalBox)(const char* text, const char* caption) = [](const char*, const char*) {};
    /// Writes text to the debug console; the null row prints to standard
    /// output.
    void (*debugConsole)(const char* text) = [](const char* text) { std::fputs(text, stdout); };
    /// Writes the game's files after the out-of-memory report, on the thread
    /// that ran out, as a fatal error's end writes them (the script layer
    /// installs it). The null row has none to write.
    void (*writeGameFiles)() = [] {};
    /// Names the game's files still unwritten when memory ran out again
    /// while they were written (the script layer installs it). The null row
    /// names none.
    void (*nameUnwrittenFiles)() = [] {};
};
extern MemoryManagerHooks g_MemoryManagerHooks;

#define MEM_ALLOC(size, clear) MemoryManager_Alloc((size), __FILE__, __LINE__, (clear))
#define MEM_REALLOC(block, size) MemoryManager_Realloc((block), (size), __FILE__, __LINE__)
