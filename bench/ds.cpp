// Speed of the data-structure containers against the standard library: map
// set/get of 100,000 string keys, get and set alone over 1,000,000 keys (the
// same work as compare_ds_python.sh times in Python), list add and sort of 100,000 reals, and the
// small maps built for asynchronous events.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"

namespace {

// Compares the containers with their standard counterparts by giving both the same generated input
// and the same sequence of operations. Keys and reals are prepared before the timed loops, and a
// sum, count or first element is handed to DoNotOptimize so that the work stays in use. Benchmarks
// that build a container inside the loop also time its destruction; the get and walk benchmarks
// fill one map beforehand and only read it. String keys must outlive the maps filled with them and
// are then cleared by hand.
constexpr int kCount = 100000;

std::vector<std::string> Keys()
{
    std::vector<std::string> keys;
    keys.reserve(kCount);
    // The product wraps modulo 2^32 and scatters the numbers: i = 1 gives key_2654435761 and i = 2
    // gives key_1013904226. The multiplier is odd, so no two keys are equal.
    for (int i = 0; i < kCount; ++i)
        keys.push_back("key_" + std::to_string(i * 2654435761u));
    return keys;
}

std::vector<double> Reals()
{
    // The fixed seed gives both sort benchmarks the same values in the same order.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    std::vector<double> v(kCount);
    for (double& x : v)
        x = d(rng);
    return v;
}

void BM_DsMapSetGet(benchmark::State& state)
{
    std::vector<std::string> keys = Keys();
    std::vector<RValue> keyValues;
    for (const std::string& k : keys)
        keyValues.push_back(RValue_String(k.c_str()));
    for (auto _ : state) {
        // A new map for each iteration makes every Set an insertion, not a replacement.
        CDS_Map map;
        for (int i = 0; i < kCount; ++i) {
            RValue v = RValue_Real(i);
            map.Set(&keyValues[i], &v, nullptr);
        }
        double sum = 0;
        // Find's result is used without a null check, which holds because the loop above has set
        // every key.
        for (int i = 0; i < kCount; ++i)
            sum += map.Find(&keyValues[i])->value.val;
        benchmark::DoNotOptimize(sum);
    }
    // The last map is already gone here, so no map can still refer to the strings being released.
    for (RValue& k : keyValues)
        RValue_Clear(&k);
    // One set and one get per key: 200000 operations per iteration.
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_DsMapSetGet)->Unit(benchmark::kMillisecond);

// 1,000,000 keys "k0".."k999999": gets of present keys, then sets that replace.
constexpr int kLargeCount = 1000000;

// Owns the string keys: the constructor makes them and the destructor clears them, so a benchmark
// has to keep this object alive for as long as it uses the keys.
struct LargeMapKeys {
    std::vector<RValue> keys;
    LargeMapKeys()
    {
        keys.reserve(kLargeCount);
        for (int i = 0; i < kLargeCount; ++i)
            keys.push_back(RValue_String(("k" + std::to_string(i)).c_str()));
    }
    ~LargeMapKeys()
    {
        for (RValue& k : keys)
            RValue_Clear(&k);
    }
};

// Key i gets the value i. The map may already hold the keys, in which case their values are set
// again.
void FillLargeMap(CDS_Map* map, const LargeMapKeys& k)
{
    for (int i = 0; i < kLargeCount; ++i) {
        RValue v = RValue_Real(i);
        map->Set(&k.keys[i], &v, nullptr);
    }
}

// The keys and a map already filled with them.
struct FilledLargeMap {
    // Declared before the map on purpose: members are destroyed in reverse order, so the map goes
    // before its keys are cleared.
    LargeMapKeys k;
    CDS_Map map;
    FilledLargeMap() { FillLargeMap(&map, k); }
};

// The fill happens in the constructor of m, before timing starts, so only lookups are measured.
void BM_DsMapGet1M(benchmark::State& state)
{
    FilledLargeMap m;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kLargeCount; ++i)
            sum += m.map.Find(&m.k.keys[i])->value.val;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLargeCount);
}
BENCHMARK(BM_DsMapGet1M)->Unit(benchmark::kMillisecond);

// 1,000,000 real keys 0..999999 holding themselves: gets of present keys.
void BM_DsMapGetReal1M(benchmark::State& state)
{
    CDS_Map map;
    for (int i = 0; i < kLargeCount; ++i) {
        // The same value serves as key and as content, so looking up 5 yields 5.
        RValue k = RValue_Real(i);
        map.Set(&k, &k, nullptr);
    }
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kLargeCount; ++i) {
            // Building the key is part of the timed work here, unlike the string benchmarks, where
            // the keys are ready beforehand.
            RValue k = RValue_Real(i);
            sum += map.Find(&k)->value.val;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLargeCount);
}
BENCHMARK(BM_DsMapGetReal1M)->Unit(benchmark::kMillisecond);

// Each iteration fills a map that starts empty, so the time covers insertion, growth and the map's
// destruction, but not making the keys.
void BM_DsMapSet1M(benchmark::State& state)
{
    LargeMapKeys k;
    for (auto _ : state) {
        CDS_Map map;
        FillLargeMap(&map, k);
        benchmark::DoNotOptimize(map.Count());
    }
    state.SetItemsProcessed(state.iterations() * kLargeCount);
}
BENCHMARK(BM_DsMapSet1M)->Unit(benchmark::kMillisecond);

// A walk of every key by First/Next after the map was filled.
void BM_DsMapWalk1M(benchmark::State& state)
{
    FilledLargeMap m;
    for (auto _ : state) {
        int32_t seen = 0;
        // First and Next return null when no node is left, which ends the walk.
        for (CDS_Map::Node* n = m.map.First(); n != nullptr; n = m.map.Next(n))
            ++seen;
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * kLargeCount);
}
BENCHMARK(BM_DsMapWalk1M)->Unit(benchmark::kMillisecond);

// The baseline for BM_DsMapSetGet: same keys, same order, and a map built and destroyed per
// iteration. Its keys are copied into the map as std::string.
void BM_StdUnorderedMapSetGet(benchmark::State& state)
{
    std::vector<std::string> keys = Keys();
    for (auto _ : state) {
        std::unordered_map<std::string, double> map;
        for (int i = 0; i < kCount; ++i)
            map[keys[i]] = i;
        double sum = 0;
        for (int i = 0; i < kCount; ++i)
            sum += map.find(keys[i])->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCount * 2);
}
BENCHMARK(BM_StdUnorderedMapSetGet)->Unit(benchmark::kMillisecond);

void BM_DsListAddSort(benchmark::State& state)
{
    std::vector<double> reals = Reals();
    for (auto _ : state) {
        // The list is refilled in each iteration, so the sort starts from the unsorted order and
        // not from the previous result.
        CDS_List list;
        for (double d : reals) {
            RValue v = RValue_Real(d);
            list.Add(&v);
        }
        list.Sort(true);
        benchmark::DoNotOptimize(list.GetItem(0)->val);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DsListAddSort)->Unit(benchmark::kMillisecond);

// The baseline for BM_DsListAddSort. It appends one by one without reserving, so the vector's
// growth is timed as well.
void BM_StdStableSort(benchmark::State& state)
{
    std::vector<double> reals = Reals();
    for (auto _ : state) {
        std::vector<double> v;
        for (double d : reals)
            v.push_back(d);
        std::stable_sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMillisecond);

// The data map of an HTTP result: six entries, built and destroyed per event.
void BM_AsyncEventMap(benchmark::State& state)
{
    // A typed null pointer, used where an entry has no string.
    const char* none = nullptr;
    for (auto _ : state) {
        // The count 6 must match the entries that follow, each a key, a real and a string:
        // "http_status" carries 200.0 and no string.
        int32_t id = DsMap_CreateWithEntries(6, "id", 3.0, none, "url", 0.0, "http://example.invalid/",
                                             "result", 0.0, "body", "http_status", 200.0, none,
                                             "response_headers", 0.0, "", "status", 0.0, none);
        // Destroying the map in the same iteration keeps maps from piling up in the registry over
        // the run.
        DsMap_Destroy(id);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AsyncEventMap);

}  // namespace

BENCHMARK_MAIN();
