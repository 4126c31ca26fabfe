// Speed of the JavaScript-semantics runtime: number text of 1M doubles, a
// collector pass over 1M reachable and 1M garbage objects, the per-frame
// pass with 100k live objects, the bytes of one small object, member get/set
// on one object (also from a compiled loop), 100,000 keys on one object, 1M calls of a script function
// (from native code, and from a compiled loop as node's row runs them), and
// String method loops (charCodeAt, indexOf, slice) on a
// String object and on a primitive text (bench/compare_js_node.sh times the
// same work in node).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js_bench_util.h"
#include "js/js_collector.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_number_text.h"
#include "js/js_object.h"
#include "js/js_object_atoms.h"
#include "js/js_wrappers.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/script.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"

namespace {

// Heap bytes of one new plain object with one member (its internal
// properties included), measured over 100,000 of them. Registered first, so
// no freed objects wait in the pool to be reused. The member name is
// interned first, as a loaded program's member names are.
void BM_BytesPerSmallObject(benchmark::State& state)
{
    JSBench_Start();
    constexpr int kCount = 100000;
    double perObject = 0;
    for (auto _ : state) {
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
        JS_Atom("next");
        size_t before = mallinfo2().uordblks;
        QVObjectBase* head = nullptr;
        for (int i = 0; i < kCount; ++i) {
            QVObjectBase* o = JS_NewObject();
            JS_SetMember(o, "next", JS_ObjectValue(head), 7);
            head = o;
        }
        perObject = static_cast<double>(mallinfo2().uordblks - before) / kCount;
        benchmark::DoNotOptimize(head);
    }
    state.counters["bytes_per_object"] = perObject;
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_BytesPerSmallObject)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    JS_Atom("next");
    QVObjectBase* head = nullptr;
    for (int i = 0; i < n; ++i) {
        QVObjectBase* o = JS_NewObject();
        JS_SetMember(o, "next", JS_ObjectValue(head), 7);
        head = o;
    }
    JS_SetMember(g_GlobalObject, name, JS_ObjectValue(head), 7);
}

// Full collections over n live objects and no garbage.
void CollectLive(benchmark::State& state, int n)
{
    JSBench_Start();
    HoldList("live", n);
    for (auto _ : state)
        VM_CollectGarbage(nullptr);
    JS_SetMember(g_GlobalObject, "live", RValue_Undefined(), 7);
    VM_CollectGarbage(nullptr);
}

// node's row: 1M live objects, no garbage, one full collection.
void BM_CollectPause1MLive(benchmark::State& state) { CollectLive(state, 1000000); }
BENCHMARK(BM_CollectPause1MLive)->Unit(benchmark::kMillisecond)->Iterations(3);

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

void BM_CollectPerFrame100kLive(benchmark::State& state) { CollectLive(state, 100000); }
BENCHMARK(BM_CollectPerFrame100kLive)->Unit(benchmark::kMillisecond);

// Code that runs `body` `times` times, counting in local #100002 after the
// `setup` lines.
std::string CountedLoop(const std::string& setup, int times, const std::string& body)
{
    return setup + "push.d 0\nconv.d.v\npop.v.v local.#100002\n"
                   "next:\npush.v local.#100002\npush.d " + std::to_string(times) + "\nconv.d.v\nset.v.v js_lt\nbf done\n" +
           body + "push.v local.#100002\npush.d 1\nconv.d.v\nadd.v.v js\npop.v.v local.#100002\nb next\n"
                  "done:\nexit.i\n";
}

// The function of the node row: returns its local, never reads `arguments`.
constexpr const char* kCalleeText = "push.d 1\npop.v.d local.#100001\npush.v local.#100001\nret.v\n";

// 1M calls of a script function that returns its local, made from native
// code: the locals object of each call is freed when it returns.
void BM_ScriptCalls1M(benchmark::State& state)
{
    StartCallBench();
    BenchScript callee;
    std::string error;
    if (!callee.Assemble("bench_call", kCalleeText, 2, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    RValue f = callee.Function();
    RValue argument = RValue_Real(5);
    int32_t left = 0;
    for (auto _ : state) {
        int32_t before = ObjectSlotTable::LiveCount();
        for (int i = 0; i < 1000000; ++i) {
            RValue result = RValue_Unset();
            JS_CallFunction(g_GlobalObject, &result, f.pObj, 1, &argument);
        }
        left = ObjectSlotTable::LiveCount() - before;
    }
    state.counters["objects_left"] = left;
    EndCallBench({&callee});
}
BENCHMARK(BM_ScriptCalls1M)->Unit(benchmark::kMillisecond)->Iterations(1);

// The node row as compiled code runs it: a loop of 1M calls f(5) through the
// interpreter's call of a function value, the loop's own work included.
void BM_ScriptCallsFromCode1M(benchmark::State& state)
{
    StartCallBench();
    BenchScript callee;
    BenchScript loop;
    std::string error;
    if (!callee.Assemble("bench_call", kCalleeText, 2, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::string text = CountedLoop("push.i " + std::to_string(100000 + callee.index) +
                                       "\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v local.#100001\n",
                                   1000000, "push.d 5\nconv.d.v\ncall.i @@GlobalScope@@ 0\npush.v local.#100001\ncall.v 1\npopz.v\n");
    if (!loop.Assemble("bench_loop", text.c_str(), 3, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        loop.Run();
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    EndCallBench({&callee, &loop});
}
BENCHMARK(BM_ScriptCallsFromCode1M)->Unit(benchmark::kMillisecond)->Iterations(1);

// o.count = o.count + 1, 10M times. Argument 0: by name text (the library's
// calls); 1: by interned name, as a compiled member access site reads and
// stores.
void BM_MemberGetSet10M(benchmark::State& state)
{
    JSBench_Start();
    const JSAtom* count = JS_Atom("count");  // a loaded program's member name
    QVObjectBase* o = JS_NewObject();
    JS_Put(o, RValue_Real(0), "count", false);
    bool interned = state.range(0) == 1;
    for (auto _ : state) {
        for (int i = 0; i < 10000000; ++i) {
            RValue v = RValue_Unset();
            if (interned) {
                JS_GetAtom(o, &v, count);
                JS_StoreMemberAtom(o, RValue_Real(v.val + 1), count);
            } else {
                JS_Get(o, &v, "count");
                JS_Put(o, RValue_Real(v.val + 1), "count", false);
            }
        }
    }
}
BENCHMARK(BM_MemberGetSet10M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The node row as compiled code runs it: a loop of 10M o.count = o.count + 1
// through the interpreter's member reads and stores, the loop's own work
// included.
void BM_MemberGetSetFromCode10M(benchmark::State& state)
{
    StartCallBench();
    const std::string count = "member.#" + std::to_string(Variable_FindOrAddName("count"));
    QVObjectBase* o = JS_NewObject();
    JS_SetMember(g_GlobalObject, "benchMembers", JS_ObjectValue(o), 7);  // kept through the collections
    JS_Atom("count");  // a loaded program's member name
    JS_Put(o, RValue_Real(0), "count", false);
    BenchScript loop;
    std::string error;
    const std::string holder = "global.#" + std::to_string(Variable_FindOrAddName("benchMembers"));
    std::string text = CountedLoop("push.v " + holder + "\npop.v.v local.#100001\n", 10000000,
                                   "push.v local.#100001\npush.v " + count + "\npush.d 1\nconv.d.v\nadd.v.v js\n"
                                   "push.v local.#100001\npop.v.v " + count + "\n");
    if (!loop.Assemble("bench_members", text.c_str(), 3, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
        loop.Run();
    RValue total = RValue_Unset();
    JS_Get(o, &total, "count");
    state.counters["count"] = JS_NumberOf(total);
    JS_SetMember(g_GlobalObject, "benchMembers", RValue_Undefined(), 7);
    EndCallBench({&loop});
}
BENCHMARK(BM_MemberGetSetFromCode10M)->Unit(benchmark::kMillisecond)->Iterations(1);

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

// A 1,000-unit text (letters, a two-byte letter and a pair per 50 units).
std::string StringBenchText()
{
    std::string text;
    for (int block = 0; block < 20; ++block) {
        for (int i = 0; i < 46; ++i)
            text += static_cast<char>('a' + i % 26);
        text += "\xC3\xA9\xF0\x9F\x98\x80" "Z";
    }
    return text + "needle";
}

// 100,000 rounds of charCodeAt(i), indexOf("needle") and slice(i, i + 5)
// with i walking the text. Argument 0: the receiver is one String object;
// 1: a primitive text, called as compiled code calls it (JS_CallOnText).
void BM_StringMethodLoops(benchmark::State& state)
{
    JSBench_Start();
    bool primitive = state.range(0) == 1;
    RValue text = RValue_String(StringBenchText().c_str());
    RValue wrapped = JS_ObjectValue(JS_NewWrapper("String", text));
    JS_SetMember(g_GlobalObject, "benchString", wrapped, 7);  // kept through the collections
    RValue needle = RValue_String("needle");
    QVObjectBase* methods[3] = {};
    const char* names[3] = {"charCodeAt", "indexOf", "slice"};
    for (int m = 0; m < 3; ++m) {
        RValue f = RValue_Unset();
        JS_Get(wrapped.pObj, &f, names[m]);
        methods[m] = f.pObj;
    }
    double total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            double at = i % 1000;
            RValue args[3][2] = {{RValue_Real(at), RValue_Undefined()}, {needle, RValue_Undefined()},
                                 {RValue_Real(at), RValue_Real(at + 5)}};
            for (int m = 0; m < 3; ++m) {
                RValue result = RValue_Unset();
                if (primitive)
                    JS_CallOnText(text, &result, methods[m], m == 0 ? 1 : 2, args[m]);
                else
                    JS_CallFunction(wrapped.pObj, &result, methods[m], m == 0 ? 1 : 2, args[m]);
                total += RValue_Kind(result) == VALUE_REAL ? result.val : 1;
                JS_Release(&result);
            }
        }
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(total);
    state.counters["ns_per_call"] = benchmark::Counter(300000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    JS_Release(&needle);
    JS_Release(&wrapped);
    JS_SetMember(g_GlobalObject, "benchString", RValue_Undefined(), 7);
    JS_Release(&text);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_StringMethodLoops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
