// Storage of instances: blocks carved from large chunks, so that the frame's
// walks over a room's instances run through memory mostly in one direction.
// A new instance takes the free block nearest the start of the storage (the
// first chunk with a free block, its first free block): after many instances
// are freed, in whatever order, the next ones are laid out in order again
// instead of scattered over the blocks in the order they were freed. Chunks
// are carved in turn from large regions mapped on large pages where the
// system gives them: a frame's walks over many thousands of instances then
// take few address-translation misses. Under
// the address sanitizer a free block is poisoned until it is handed out
// again, so that a use after free is still caught.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "core/address_poison.h"
#include "core/memory_manager.h"
#include "core/large_pages.h"
#include "world/instance.h"

namespace {

constexpr size_t kBlocksPerChunk = 256;
constexpr size_t kWords = kBlocksPerChunk / 64;

// Blocks start on cache lines, so the fields every walk reads fall on the
// same lines of every instance.
constexpr size_t kLine = 64;
constexpr size_t BlockSize() { return (sizeof(CInstance) + kLine - 1) / kLine * kLine; }
constexpr size_t ChunkBytes() { return BlockSize() * kBlocksPerChunk; }

// The walks over the active list read and write one line of an instance
// (Instance_PrefetchHot): its fields from objectIndex to the path positions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CInstance, objectIndex) % kLine == 0, "the walked fields start a cache line");
static_assert(offsetof(CInstance, pathPositionPrevious) + sizeof(float) <= offsetof(CInstance, objectIndex) + kLine,
              "the walked fields fit in one cache line");
static_assert(offsetof(CInstance, x) / kLine == offsetof(CInstance, objectIndex) / kLine);
static_assert(offsetof(CInstance, i_serial) / kLine == offsetof(CInstance, objectIndex) / kLine,
              "the event rows read the serial with the walked fields");
// The room order's links: in the next line.
static_assert(offsetof(CInstance, i_next) / kLine == offsetof(CInstance, objectIndex) / kLine + 1);
// What a move writes besides the position (the marks and the slot they are
// kept by) shares the first line with the variable slots, which a handler's
// run reads: a moving instance's run touches two lines of it, not three.
static_assert(offsetof(CInstance, slots) / kLine == 0);
static_assert(offsetof(CInstance, i_boxslot) / kLine == 0 && offsetof(CInstance, bboxDirty) / kLine == 0 &&
                  offsetof(CInstance, moved) / kLine == 0 && offsetof(CInstance, boxPacked) / kLine == 0,
              "a move's marks share the slots' line");
#pragma GCC diagnostic pop

struct Chunk {
    char* base = nullptr;
    size_t index = 0;          // in making order
    uint64_t free[kWords] = {};  // one bit per free block
    size_t freeCount = 0;
};

// A region is a few large pages, used from its start. The first region's
// first large page stays on ordinary pages: a game with a few thousand
// instances gains nothing from large pages and would commit a whole one.
constexpr size_t kRegionBytes = 8 * kLargePageBytes;
static_assert(kRegionBytes >= 16 * ChunkBytes(), "a region holds many chunks");

struct InstanceStorage {
    std::mutex lock;  // the debugger's thread may make a watch instance
    char* regionAt = nullptr;       // the next chunk's memory in the current region
    size_t regionLeft = 0;          // bytes left there
    std::vector<Chunk*> chunks;     // in making order; they live as long as the process
    std::vector<Chunk*> byAddress;  // the same, by base address
    size_t firstFree = 0;           // no chunk before this one has a free block
};

InstanceStorage& Storage()
{
    static auto* storage = new InstanceStorage();
    return *storage;
}

// Memory for one chunk: the next of the current region, a new region when
// it is used up, and the heap when no region can be mapped.
char* ChunkMemory(InstanceStorage& s)
{
    if (s.regionLeft < ChunkBytes()) {
        s.regionAt = static_cast<char*>(LargePages_Map(kRegionBytes, s.chunks.empty() ? kLargePageBytes : 0));
        s.regionLeft = s.regionAt != nullptr ? kRegionBytes : 0;
    }
    if (s.regionAt == nullptr) {
        auto* memory = static_cast<char*>(std::aligned_alloc(kLine, ChunkBytes()));
        if (memory == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(ChunkBytes()));
        return memory;
    }
    char* memory = s.regionAt;
    s.regionAt += ChunkBytes();
    s.regionLeft -= ChunkBytes();
    return memory;
}

Chunk* MakeChunk(InstanceStorage& s)
{
    auto* chunk = new Chunk();
    chunk->base = ChunkMemory(s);
    chunk->index = s.chunks.size();
    std::fill(chunk->free, chunk->free + kWords, ~uint64_t{0});
    chunk->freeCount = kBlocksPerChunk;
    Memory_Poison(chunk->base, ChunkBytes());
    s.chunks.push_back(chunk);
    s.byAddress.insert(std::upper_bound(s.byAddress.begin(), s.byAddress.end(), chunk,
                                        [](const Chunk* a, const Chunk* b) { return a->base < b->base; }),
                       chunk);
    return chunk;
}

// The chunk holding the block; null for memory the storage never handed out.
Chunk* ChunkOf(InstanceStorage& s, const char* block)
{
    auto at = std::upper_bound(s.byAddress.begin(), s.byAddress.end(), block,
                               [](const char* b, const Chunk* c) { return b < c->base; });
    if (at == s.byAddress.begin())
        return nullptr;
    Chunk* chunk = *(at - 1);
    return block < chunk->base + ChunkBytes() ? chunk : nullptr;
}

}  // namespace

void* CInstance::operator new(size_t size)
{
    if (size != sizeof(CInstance))
        return ::operator new(size);
    InstanceStorage& s = Storage();
    std::lock_guard<std::mutex> hold(s.lock);
    while (s.firstFree < s.chunks.size() && s.chunks[s.firstFree]->freeCount == 0)
        ++s.firstFree;
    Chunk* chunk = s.firstFree < s.chunks.size() ? s.chunks[s.firstFree] : MakeChunk(s);
    size_t word = 0;
    while (chunk->free[word] == 0)
        ++word;
    const size_t bit = static_cast<size_t>(std::countr_zero(chunk->free[word]));
    chunk->free[word] &= chunk->free[word] - 1;
    --chunk->freeCount;
    char* block = chunk->base + (word * 64 + bit) * BlockSize();
    Memory_Unpoison(block, BlockSize());
    return block;
}

namespace {

void FreeBlock(void* block, size_t size)
{
    if (size != sizeof(CInstance)) {
        ::operator delete(block);
        return;
    }
    InstanceStorage& s = Storage();
    std::lock_guard<std::mutex> hold(s.lock);
    Chunk* chunk = ChunkOf(s, static_cast<const char*>(block));
    if (chunk == nullptr) {
        ::operator delete(block);
        return;
    }
    const size_t n = static_cast<size_t>(static_cast<const char*>(block) - chunk->base) / BlockSize();
    Memory_Poison(block, BlockSize());
    chunk->free[n / 64] |= uint64_t{1} << (n % 64);
    ++chunk->freeCount;
    s.firstFree = std::min(s.firstFree, chunk->index);
}

}  // namespace

void CInstance::operator delete(void* block, size_t size)
{
    if (block == nullptr || DeadInstances_Hold(block, size, FreeBlock))
        return;
    FreeBlock(block, size);
}
