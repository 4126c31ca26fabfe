// Dispatch speed of the interpreter: a tight loop of typed integer
// arithmetic, compare and branch, and the fixed cost of one VM_Execute.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench_code.h"
#include "script/code.h"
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

}  // namespace

BENCHMARK_MAIN();
