// The memory manager's size-class pools against plain malloc/free taken under
// the same kind of recursive lock, for 8- to 128-byte blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/memory_manager.h"

namespace {

constexpr int kBatch = 1000;
std::recursive_mutex s_mallocLock;

void* LockedMalloc(size_t size)
{
    std::lock_guard<std::recursive_mutex> lock(s_mallocLock);
    return std::malloc(size);
}

void LockedFree(void* p)
{
    std::lock_guard<std::recursive_mutex> lock(s_mallocLock);
    std::free(p);
}

// One allocation and its release, back to back.
void BM_PoolAllocFree(benchmark::State& state)
{
    auto size = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(p);
        MemoryManager_Free(p);
    }
}

void BM_MallocFreeLocked(benchmark::State& state)
{
    auto size = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        void* p = LockedMalloc(size);
        benchmark::DoNotOptimize(p);
        LockedFree(p);
    }
}

// A batch of live blocks, released in allocation order: closer to how
// strings and nodes come and go.
void BM_PoolBatch(benchmark::State& state)
{
    auto size = static_cast<int32_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) MemoryManager_Free(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_MallocBatchLocked(benchmark::State& state)
{
    auto size = static_cast<size_t>(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state) {
        for (void*& p : blocks) p = LockedMalloc(size);
        benchmark::DoNotOptimize(blocks.data());
        for (void* p : blocks) LockedFree(p);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_PoolAllocFree)->RangeMultiplier(2)->Range(8, 128);
BENCHMARK(BM_MallocFreeLocked)->RangeMultiplier(2)->Range(8, 128);
BENCHMARK(BM_PoolBatch)->RangeMultiplier(2)->Range(8, 128);
BENCHMARK(BM_MallocBatchLocked)->RangeMultiplier(2)->Range(8, 128);

BENCHMARK_MAIN();
