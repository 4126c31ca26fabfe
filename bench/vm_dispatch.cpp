// Dispatch speed of the interpreter: a tight loop of typed integer
// arithmetic, compare and branch, a loop calling a built-in with a global
// among its arguments, the fixed cost of one VM_Execute, and a moving
// instance's step run as an event.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_code.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"

namespace {

// 1,000,000 turns of: i = i + 1; t = (i * 3 - i) xor 5; compare; branch.
// Twelve instructions per turn.
const char kLoop[] = R"(
    push.i 0
top:
    push.i.e 1
    add.i.i
    dup.i 0
    push.i.e 3
    mul.i.i
    dup.i 0x8001
    sub.i.i
    push.i.e 5
    xor.i.i
    popz.i
    dup.i 0
    push.i 1000000
    set.i.i lt
    bt top
    conv.i.v
    ret.v
)";
constexpr int64_t kInstructionsPerTurn = 14;
constexpr int64_t kTurns = 1000000;

void BM_DispatchArithmeticLoop(benchmark::State& state)
{
    BenchCode c(kLoop);
    for (auto _ : state) {
        RValue result = RValue_Real(0);
        VM_Execute(c.code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        if (result.val != kTurns) {
            state.SkipWithError("the loop did not run to its end");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTurns * kInstructionsPerTurn);
}
BENCHMARK(BM_DispatchArithmeticLoop)->Unit(benchmark::kMillisecond);

// 1,000,000 turns of: s = s + bench_first(global.g, i); i = i + 1; the
// built-in returns its first argument, so the call path is what is timed.
const char kCallLoop[] = R"(
    push.d 0
    pop.v.d local.#100000
    push.d 0
    pop.v.d local.#100001
top:
    push.l.v local.#100001
    push.v global.#100000
    call.i bench_first 2
    push.l.v local.#100000
    add.v.v
    pop.v.v local.#100000
    push.l.v local.#100001
    push.d 1
    add.d.v
    pop.v.v local.#100001
    push.l.v local.#100001
    push.d 1000000
    set.d.v lt
    bt top
    push.l.v local.#100000
    ret.v
)";

void BenchFirst(RValue* result, CInstance*, CInstance*, int, RValue* args) { *result = args[0]; }

void BM_DispatchBuiltinCallLoop(benchmark::State& state)
{
    int32_t index = -1;
    if (!Function_Find("bench_first", &index))
        Function_Add("bench_first", BenchFirst, 2, 0);
    AsmResolver resolver;
    resolver.functionIndex = [](const std::string& name) {
        int32_t i = -1;
        return Function_Find(name.c_str(), &i) ? i : -1;
    };
    BenchCode c(kCallLoop, "bench", &resolver);
    c.code->localsCount = 2;
    GlobalObject_Create(1);
    RValue g = RValue_Real(2);
    Variable_SetGlobal(VARIABLE_ID_BASE, ARRAY_NO_INDEX, &g);
    for (auto _ : state) {
        RValue result = RValue_Real(0);
        VM_Execute(c.code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        if (result.val != 2.0 * kTurns) {
            state.SkipWithError("the loop did not run to its end");
            break;
        }
    }
    GlobalObject_Destroy();
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_DispatchBuiltinCallLoop)->Unit(benchmark::kMillisecond);

void BM_ExecuteEmptyCode(benchmark::State& state)
{
    BenchCode c("push.i.e 1\npopz.i\n");
    for (auto _ : state) {
        RValue result = RValue_Real(0);
        VM_Execute(c.code, nullptr, nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ExecuteEmptyCode);

// The step of a moving instance (BenchMovingStep), run as an event handler
// over 1,000 instances.
constexpr int32_t kMovers = 1000;

void BM_MovingInstanceStep(benchmark::State& state)
{
    Variable_Init();
    BenchCode c(BenchMovingStep());
    std::vector<CInstanceBase> movers(kMovers);
    for (CInstanceBase& m : movers) {
        m.EnsureSlots(1);
        m.slots[0] = RValue_Real(0);
    }
    for (auto _ : state)
        for (CInstanceBase& m : movers)
            VM_ExecuteHandler(c.code, Instance_Of(&m), Instance_Of(&m));
    if (movers[0].x != movers[0].slots[0].val)
        state.SkipWithError("the step did not move the instance");
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_MovingInstanceStep);

}  // namespace

BENCHMARK_MAIN();
