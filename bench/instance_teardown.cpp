// Ending a room with many instances: each instance leaves its object's
// instance lists as it is deleted, in room order. The time per instance must
// not grow with the number of instances.
#include <benchmark/benchmark.h>

#include <vector>

#include "world/instance.h"
#include "world/object.h"
#include "world/world_setup.h"

namespace {

void BM_DeleteInstancesInRoomOrder(benchmark::State& state)
{
    World_FreeAll();
    Object_Init();
    // A child object, so each instance is in three lists.
    Object_Insert(new CObject(0));
    auto* child = new CObject(1);
    child->parentIndex = 0;
    Object_Insert(child);
    Object_LinkParents();
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::vector<CInstance*> instances(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < count; ++i)
            instances[static_cast<size_t>(i)] = new CInstance(0, 0, 100001 + i, 1, true);
        state.ResumeTiming();
        for (CInstance* instance : instances)
            delete instance;
    }
    state.counters["ns_per_instance"] = benchmark::Counter(static_cast<double>(state.iterations() * count),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    World_FreeAll();
}
BENCHMARK(BM_DeleteInstancesInRoomOrder)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
