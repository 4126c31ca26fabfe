// Array.prototype.sort over 100,000 elements of each shape: all equal, 10
// distinct keys, distinct, holes, undefined, a script comparator that calls
// every pair equal, already sorted and reversed. The sort is called as
// compiled code calls it (the method's function object through
// JS_CallFunction, a compiled script as the comparator). The same program
// runs node --jitless on the same arrays and gives its time beside ours
// (counter node_ms; 0 when node is missing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "js/js_array.h"
#include "js_bench_util.h"

namespace {

constexpr int kCount = 100000;

enum class Shape { Equal, TenKeys, Distinct, Holes, Undefined, ComparatorZero, Sorted, Reversed };

const char* const kShapeNames[] = {"equal", "tenkeys", "distinct", "holes", "undefined", "zero", "sorted", "reversed"};

// The numbers 0 .. kCount - 1 in the default order (by their texts).
std::vector<int> TextOrder()
{
    std::vector<int> v(kCount);
    for (int i = 0; i < kCount; ++i)
        v[i] = i;
    std::sort(v.begin(), v.end(), [](int a, int b) { return std::to_string(a) < std::to_string(b); });
    return v;
}

// Element i of each shape; holes are left unset.
std::vector<RValue> ShapeValues(Shape shape)
{
    std::vector<RValue> values(kCount, RValue_Unset());
    std::vector<int> order = shape == Shape::Sorted || shape == Shape::Reversed ? TextOrder() : std::vector<int>();
    for (int i = 0; i < kCount; ++i) {
        switch (shape) {
        case Shape::Equal: values[i] = RValue_Real(7); break;
        case Shape::TenKeys: values[i] = RValue_Real(i * 7 % 10); break;
        case Shape::Distinct:
        case Shape::ComparatorZero: values[i] = RValue_Real(static_cast<double>(static_cast<int64_t>(i) * 7919 % kCount)); break;
        case Shape::Holes: break;
        case Shape::Undefined: values[i] = RValue_Undefined(); break;
        case Shape::Sorted: values[i] = RValue_Real(order[i]); break;
        case Shape::Reversed: values[i] = RValue_Real(order[kCount - 1 - i]); break;
        }
    }
    return values;
}

// The same shapes built and sorted by node --jitless: the best of five
// sorts of a fresh copy of each, in milliseconds by shape name.
const std::map<std::string, double>& NodeTimes()
{
    static std::map<std::string, double> times;
    static bool ran = false;
    if (ran)
        return times;
    ran = true;
    const char* script =
        "const n = 100000, order = Array.from({length: n}, (_, i) => i).sort();"
        "const shapes = {"
        " equal: Array.from({length: n}, () => 7),"
        " tenkeys: Array.from({length: n}, (_, i) => i * 7 % 10),"
        " distinct: Array.from({length: n}, (_, i) => i * 7919 % n),"
        " holes: new Array(n),"
        " undefined: Array.from({length: n}, () => undefined),"
        " zero: Array.from({length: n}, (_, i) => i * 7919 % n),"
        " sorted: order.slice(),"
        " reversed: order.slice().reverse() };"
        "for (const name in shapes) {"
        " let best = Infinity;"
        " for (let k = 0; k < 5; k++) {"
        "  const a = shapes[name].slice(), s = process.hrtime.bigint();"
        "  if (name === 'zero') a.sort(function () { return 0; }); else a.sort();"
        "  best = Math.min(best, Number(process.hrtime.bigint() - s) / 1e6);"
        " }"
        " console.log(name + ' ' + best);"
        "}";
    std::string command = "node --jitless -e \"" + std::string(script) + "\" 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        char name[32];
        double ms = 0;
        while (std::fscanf(p, "%31s %lf", name, &ms) == 2)
            times[name] = ms;
        pclose(p);
    }
    return times;
}

// The comparator of the "zero" shape: function () { return 0; }
constexpr const char* kZeroText = "push.d 0\nconv.d.v\nret.v\n";

void BM_Sort100k(benchmark::State& state)
{
    Shape shape = static_cast<Shape>(state.range(0));
    StartCallBench();
    BenchScript zero;
    std::string error;
    if (!zero.Assemble("bench_zero", kZeroText, 1, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // a global member keeps the comparator from the collector
    RValue comparator = zero.Function();
    JS_SetMember(g_GlobalObject, "benchZero", comparator, 7);
    std::vector<RValue> values = ShapeValues(shape);
    RValue sortValue = RValue_Unset();
    JS_Get(g_JSArrayPrototype, &sortValue, "sort");
    for (auto _ : state) {
        state.PauseTiming();
        QVObjectBase* a = shape == Shape::Holes ? JS_NewArrayObject(kCount) : JS_NewArrayOf(kCount, values.data());
        state.ResumeTiming();
        RValue r = RValue_Unset();
        JS_CallFunction(a, &r, sortValue.pObj, shape == Shape::ComparatorZero ? 1 : 0, &comparator);
        JS_Release(&r);
        state.PauseTiming();
        VM_CollectGarbage(nullptr);
        state.ResumeTiming();
    }
    const auto& node = NodeTimes();
    auto it = node.find(kShapeNames[static_cast<int>(shape)]);
    state.counters["node_ms"] = it != node.end() ? it->second : 0;
    state.SetLabel(kShapeNames[static_cast<int>(shape)]);
    JS_Release(&sortValue);
    JS_SetMember(g_GlobalObject, "benchZero", RValue_Undefined(), 7);
    EndCallBench({&zero});
}
BENCHMARK(BM_Sort100k)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
