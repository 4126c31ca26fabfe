// Speed of json_decode and json_encode on a 1 MB nested document: an object
// holding a list of small objects with nested lists and objects.
// bench/compare_json_python.sh times Python's json module on the same data.
#include <benchmark/benchmark.h>

#include <string>

#include "core/ds/ds_registry.h"
#include "core/json/json_convert.h"

namespace {

constexpr int kItems = 8000;

// The same document compare_json_python.sh builds in Python.
std::string Document()
{
    std::string text = "{\"items\": [";
    for (int i = 0; i < kItems; ++i) {
        if (i)
            text += ", ";
        text += "{\"id\": " + std::to_string(i) + ", \"name\": \"item" + std::to_string(i) + "\", \"tags\": [\"a" +
                std::to_string(i % 7) + "\", \"b" + std::to_string(i % 13) + "\"], \"pos\": {\"x\": " +
                std::to_string(i / 2) + ".5, \"y\": -" + std::to_string(i) +
                "}, \"flags\": [true, false, null], \"note\": \"some text to fill the record out\"}";
    }
    return text + "]}";
}

void BM_JsonDecode(benchmark::State& state)
{
    std::string text = Document();
    for (auto _ : state) {
        int32_t id = Json_DecodeText(text.c_str());
        benchmark::DoNotOptimize(id);
        state.PauseTiming();
        Ds_DestroyAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonDecode)->Unit(benchmark::kMillisecond);

void BM_JsonEncode(benchmark::State& state)
{
    std::string text = Document();
    int32_t id = Json_DecodeText(text.c_str());
    size_t size = 0;
    for (auto _ : state) {
        std::string out = DsMap_ToJsonText(id);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    Ds_DestroyAll();
}
BENCHMARK(BM_JsonEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
