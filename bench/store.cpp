// Speed of the store layer's bulk work: the entries text of a full
// leaderboard download (100 entries with 64 details each), and saving and
// loading a full achievement cache (2049 posts) in the save area.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/file_sandbox.h"
#include "store/achievement_cache.h"
#include "store/steam/steam_leaderboards.h"

namespace {

// Times building the leaderboard text and saving and loading the achievement cache. The text
// benchmark works on entries built in memory, while the cache ones each hold a FullCache, which
// points the save area at a temporary folder, fills the global cache and undoes both the filling
// and the folder when the benchmark returns. Setup stays out of the timed loops.
void BM_LeaderboardEntriesText(benchmark::State& state)
{
    std::vector<LeaderboardTextEntry> entries(100);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Quotes, a tab and a backslash put characters into each name that text formats commonly
        // treat specially.
        entries[i].name = "Player \"" + std::to_string(i) + "\"\t\\ name";
        entries[i].score = static_cast<int32_t>(100000 - i);
        entries[i].rank = static_cast<int32_t>(i + 1);
        // Details are distinct across entries: entry 2 holds 128 to 191.
        for (int32_t d = 0; d < 64; ++d)
            entries[i].details.push_back(static_cast<int32_t>(i) * 64 + d);
    }
    // Kept outside the loop because the text is destroyed with each iteration, while the byte rate
    // needs its length afterwards.
    size_t size = 0;
    for (auto _ : state) {
        std::string text = Leaderboard_EntriesText(entries);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_LeaderboardEntriesText)->Unit(benchmark::kMicrosecond);

// A save area of its own, holding a full cache.
struct FullCache {
    FullCache()
    {
        // A writable array, since mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/kinet_bench_store_XXXXXX";
        folder = mkdtemp(pattern);
        folder += "/";
        LoadSave_SetFolders(folder.c_str(), folder.c_str(), folder.c_str());
        // The cache is global, so posts left by earlier work must go before it is filled.
        AchievementCache_Clear();
        for (int32_t i = 0; i < ACHIEVEMENT_CACHE_LIMIT; ++i)
            AchievementCache_Add(i % 4, ("achievement_" + std::to_string(i)).c_str(), static_cast<uint32_t>(i));
    }
    ~FullCache()
    {
        AchievementCache_Clear();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string folder;
};

void BM_AchievementCacheSave(benchmark::State& state)
{
    FullCache cache;
    for (auto _ : state)
        AchievementCache_Save();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * AchievementCache_Count());
}
BENCHMARK(BM_AchievementCacheSave)->Unit(benchmark::kMicrosecond);

void BM_AchievementCacheLoad(benchmark::State& state)
{
    FullCache cache;
    int32_t count = 0;
    for (auto _ : state) {
        // Empties the cache so each load starts from nothing; this cost is included in the
        // measured time.
        AchievementCache_Clear();
        AchievementCache_Load();
        count = AchievementCache_Count();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    // Reports how many posts the cache held after the last load, next to the timing.
    state.counters["posts"] = count;
}
BENCHMARK(BM_AchievementCacheLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
