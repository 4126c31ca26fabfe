// Speed of the JavaScript-semantics runtime: number text of 1M doubles, a
// collector pass over 1M reachable and 1M garbage objects, the per-frame
// pass with 100k live objects, member get/set on one object and 100,000
// keys on one object.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "js_bench_util.h"
#include "js/js_collector.h"
#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_number_text.h"
#include "js/js_object.h"
#include "script/object_base.h"
#include "script/vm_exec.h"

namespace {

void BM_NumberText1M(benchmark::State& state)
{
    std::mt19937_64 rng(11);
    std::vector<double> values;
    while (values.size() < 1000000) {
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, 8);
        if (d == d && d - d == 0)
            values.push_back(d);
    }
    char buffer[256];
    for (auto _ : state) {
        size_t total = 0;
        for (double d : values)
            total += static_cast<size_t>(JS_NumberToText(buffer, d, 0, sizeof buffer) - buffer);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NumberText1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// A list of n objects chained through a member, held by the global object.
void HoldList(const char* name, int n)
{
    QVObjectBase* head = nullptr;
    for (int i = 0; i < n; ++i) {
        QVObjectBase* o = JS_NewObject();
        JS_SetMember(o, "next", JS_ObjectValue(head), 7);
        head = o;
    }
    JS_SetMember(g_GlobalObject, name, JS_ObjectValue(head), 7);
}

void BM_CollectPause1MLive1MGarbage(benchmark::State& state)
{
    JSBench_Start();
    HoldList("live", 1000000);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000000; ++i)
            JS_NewObject();
        state.ResumeTiming();
        VM_CollectGarbage(nullptr);
    }
    JS_SetMember(g_GlobalObject, "live", RValue_Undefined(), 7);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_CollectPause1MLive1MGarbage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CollectPerFrame100kLive(benchmark::State& state)
{
    JSBench_Start();
    HoldList("live", 100000);
    for (auto _ : state)
        VM_CollectGarbage(nullptr);
    JS_SetMember(g_GlobalObject, "live", RValue_Undefined(), 7);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_CollectPerFrame100kLive)->Unit(benchmark::kMillisecond);

void BM_MemberGetSet10M(benchmark::State& state)
{
    JSBench_Start();
    QVObjectBase* o = JS_NewObject();
    JS_Put(o, RValue_Real(0), "count", false);
    for (auto _ : state) {
        for (int i = 0; i < 10000000; ++i) {
            RValue v = RValue_Unset();
            JS_Get(o, &v, "count");
            JS_Put(o, RValue_Real(v.val + 1), "count", false);
        }
    }
}
BENCHMARK(BM_MemberGetSet10M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HundredThousandKeys(benchmark::State& state)
{
    JSBench_Start();
    std::vector<std::string> keys;
    for (int i = 0; i < 100000; ++i)
        keys.push_back("k" + std::to_string(i));
    for (auto _ : state) {
        QVObjectBase* o = JS_NewObject();
        for (const std::string& k : keys)
            JS_Put(o, RValue_Real(1), k.c_str(), false);
        benchmark::DoNotOptimize(o);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HundredThousandKeys)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
