// Storage of instances: blocks carved in creation order from large chunks,
// so that the frame's walks over a room's instances run through memory
// mostly in one direction. Freed blocks are reused first. Under the address
// sanitizer a free block is poisoned until it is handed out again, so that a
// use after free is still caught.
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "core/address_poison.h"
#include "core/memory_manager.h"
#include "world/instance.h"

namespace {

constexpr size_t kBlocksPerChunk = 256;

struct InstanceStorage {
    std::mutex lock;  // the debugger's thread may make a watch instance
    std::vector<void*> free;
    char* next = nullptr;
    size_t left = 0;
};

InstanceStorage& Storage()
{
    static auto* storage = new InstanceStorage();
    return *storage;
}

// Blocks start on cache lines, so the fields every walk reads fall on the
// same lines of every instance.
constexpr size_t kLine = 64;
constexpr size_t BlockSize() { return (sizeof(CInstance) + kLine - 1) / kLine * kLine; }

}  // namespace

void* CInstance::operator new(size_t size)
{
    if (size != sizeof(CInstance))
        return ::operator new(size);
    InstanceStorage& s = Storage();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.free.empty()) {
        void* block = s.free.back();
        s.free.pop_back();
        Memory_Unpoison(block, BlockSize());
        return block;
    }
    if (s.left == 0) {
        // Chunks live as long as the process; their blocks go back to the free list.
        s.next = static_cast<char*>(std::aligned_alloc(kLine, BlockSize() * kBlocksPerChunk));
        if (s.next == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(BlockSize() * kBlocksPerChunk));
        s.left = kBlocksPerChunk;
        Memory_Poison(s.next, BlockSize() * kBlocksPerChunk);
    }
    void* block = s.next;
    s.next += BlockSize();
    --s.left;
    Memory_Unpoison(block, BlockSize());
    return block;
}

void CInstance::operator delete(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size != sizeof(CInstance)) {
        ::operator delete(block);
        return;
    }
    InstanceStorage& s = Storage();
    std::lock_guard<std::mutex> hold(s.lock);
    Memory_Poison(block, BlockSize());
    s.free.push_back(block);
}
