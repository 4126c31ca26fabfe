// Speed of the standard objects on the inputs bench/compare_js_library_node.sh gives
// node --jitless: sort of 100,000 numbers with a comparator, default sort of
// 100,000 strings, split and join of a 1 MB text, JSON.parse and stringify
// of a 1 MB document. The data come from the same generator on both sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "js_bench_util.h"
#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_collector.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_object.h"
#include "script/object_base.h"
#include "script/vm_exec.h"

namespace {

// state = state * 1103515245 + 12345 mod 2^31; the value is state mod 1,000,000.
struct BenchNumbers {
    // The fixed seed gives each benchmark the same sequence. The first step yields state
    // 1406932606, so the first value returned is 932606.
    uint32_t state = 12345;
    uint32_t Next()
    {
        // The product wraps modulo 2^32; as 2^31 divides that, the mask still leaves the exact
        // remainder modulo 2^31.
        state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
        return state % 1000000u;
    }
};

// Fetches a member that must hold an object: the kind of the value is not checked before pObj is
// read. Callers look methods up once, before their loops, so the lookup stays out of the timings.
QVObjectBase* Method(QVObjectBase* holder, const char* name)
{
    RValue f = RValue_Unset();
    JS_Get(holder, &f, name);
    return f.pObj;
}

QVObjectBase* GlobalMember(const char* name)
{
    RValue v = RValue_Unset();
    JS_Get(g_GlobalObject, &v, name);
    return v.pObj;
}

// Native comparator for ascending order: a negative result puts the first argument first. With
// fewer than two arguments it answers 0, meaning equal.
void Subtract(RValue* r, CInstance*, CInstance*, int argc, RValue* args)
{
    *r = RValue_Real(argc >= 2 ? JS_NumberOf(args[0]) - JS_NumberOf(args[1]) : 0);
}

QVObjectBase* ArrayOf(const std::vector<RValue>& values)
{
    return JS_NewArrayOf(static_cast<int32_t>(values.size()), values.data());
}

void ReleaseAll(std::vector<RValue>* values)
{
    for (RValue& v : *values)
        JS_Release(&v);
}

void BM_SortNumbersWithComparator100k(benchmark::State& state)
{
    JSBench_Start();
    BenchNumbers gen;
    std::vector<RValue> values;
    for (int i = 0; i < 100000; ++i)
        values.push_back(RValue_Real(gen.Next()));
    QVObjectBase* sort = Method(g_JSArrayPrototype, "sort");
    RValue comparator = JS_ObjectValue(JS_NewBuiltinFunction(Subtract, 2, false));
    for (auto _ : state) {
        state.PauseTiming();
        // sort works in place, so each round needs a fresh unsorted array; reusing one would time
        // the sorting of sorted data. Building it is kept out of the timing.
        QVObjectBase* a = ArrayOf(values);
        state.ResumeTiming();
        RValue r = RValue_Unset();
        JS_CallFunction(a, &r, sort, 1, &comparator);
        JS_Release(&r);
    }
    // Runs after the timed loop has ended, so clearing up the arrays of the rounds does not count.
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_SortNumbersWithComparator100k)->Unit(benchmark::kMillisecond);

void BM_SortStringsDefault100k(benchmark::State& state)
{
    JSBench_Start();
    BenchNumbers gen;
    std::vector<RValue> values;
    // These string values belong to the vector and serve every round, so ReleaseAll may run only
    // after the loop.
    for (int i = 0; i < 100000; ++i)
        values.push_back(RValue_String(("s" + std::to_string(gen.Next())).c_str()));
    QVObjectBase* sort = Method(g_JSArrayPrototype, "sort");
    for (auto _ : state) {
        state.PauseTiming();
        QVObjectBase* a = ArrayOf(values);
        state.ResumeTiming();
        RValue r = RValue_Unset();
        // Without a comparator the elements are ordered as text, so "s10" comes before "s9".
        JS_CallFunction(a, &r, sort, 0, nullptr);
        JS_Release(&r);
    }
    ReleaseAll(&values);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_SortStringsDefault100k)->Unit(benchmark::kMillisecond);

// Words "w<n>" separated by commas up to 1 MB.
std::string BenchText()
{
    BenchNumbers gen;
    std::string text;
    // The size is tested before a word is added, so the text ends slightly over the mark: at most
    // 999,999 + 8 = 1,000,007 bytes. The comma goes before each word but the first, so split
    // yields no empty part at the end.
    while (text.size() < 1000000) {
        if (!text.empty())
            text += ',';
        text += "w" + std::to_string(gen.Next());
    }
    return text;
}

void BM_SplitJoin1MB(benchmark::State& state)
{
    JSBench_Start();
    RValue text = RValue_String(BenchText().c_str());
    RValue comma = RValue_String(",");
    RValue textObject = RValue_Unset();
    // The primitive text is wrapped in a String object because Method looks members up on an
    // object; the same wrapper is then the receiver of split.
    F_JS_ToObject(&textObject, text);
    QVObjectBase* split = Method(textObject.pObj, "split");
    QVObjectBase* join = Method(g_JSArrayPrototype, "join");
    for (auto _ : state) {
        RValue parts = RValue_Unset();
        JS_CallFunction(textObject.pObj, &parts, split, 1, &comma);
        RValue joined = RValue_Unset();
        // Joining with the separator used by split rebuilds the original text, so both directions
        // handle the full 1 MB. The parts must stay held until join has returned.
        JS_CallFunction(parts.pObj, &joined, join, 1, &comma);
        benchmark::DoNotOptimize(joined);
        JS_Release(&joined);
        JS_Release(&parts);
    }
    JS_Release(&textObject);
    JS_Release(&comma);
    JS_Release(&text);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_SplitJoin1MB)->Unit(benchmark::kMillisecond);

// The document of bench/compare_json_python.sh, in JSON.stringify's form.
std::string BenchDocument()
{
    std::string t = "{\"items\":[";
    for (int i = 0; i < 8000; ++i) {
        if (i > 0)
            t += ',';
        // The integer half of i plus the literal ".5" gives an x that binary floating point holds
        // exactly, so it prints back unchanged. Record 3 has tags "a3" and "b3", x 1.5 and y -3;
        // record 0 has y 0, not -0.
        t += "{\"id\":" + std::to_string(i) + ",\"name\":\"item" + std::to_string(i) + "\",\"tags\":[\"a" +
             std::to_string(i % 7) + "\",\"b" + std::to_string(i % 13) + "\"],\"pos\":{\"x\":" +
             std::to_string(i / 2) + ".5,\"y\":" + std::to_string(-i) +
             "},\"flags\":[true,false,null],\"note\":\"some text to fill the record out\"}";
    }
    return t + "]}";
}

void BM_JsonParseStringify1MB(benchmark::State& state)
{
    JSBench_Start();
    RValue text = RValue_String(BenchDocument().c_str());
    QVObjectBase* json = GlobalMember("JSON");
    QVObjectBase* parse = Method(json, "parse");
    QVObjectBase* stringify = Method(json, "stringify");
    for (auto _ : state) {
        RValue data = RValue_Unset();
        JS_CallFunction(json, &data, parse, 1, &text);
        RValue back = RValue_Unset();
        // Takes the tree parsed just above, so one round times both directions together. data is
        // released only after stringify has read it.
        JS_CallFunction(json, &back, stringify, 1, &data);
        benchmark::DoNotOptimize(back);
        JS_Release(&back);
        JS_Release(&data);
    }
    JS_Release(&text);
    VM_CollectGarbage(nullptr);
}
BENCHMARK(BM_JsonParseStringify1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
