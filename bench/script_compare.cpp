// Script-level benchmarks run from assembled bytecode: a counting loop over
// local and instance variables, recursive Fibonacci through script calls,
// string building and array fill-and-sum. bench/compare_lua_python.sh runs
// the same algorithms in Lua 5.4 and Python 3 and prints the ratios.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "asm/asm.h"
#include "core/hook_table.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/script.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"
#include "script/vm_string_table.h"

namespace {

// Problem sizes; compare_lua_python.sh uses the same numbers.
constexpr int kLoopCount = 1000000;
// BM_FibRecursive checks against a literal result for this value, so changing it means changing
// that literal too.
constexpr int kFibN = 24;
constexpr int kStringCount = 20000;
constexpr int kArrayCount = 100000;

// Set by the exit hook and read after each VM run. Nothing clears it, so one failure also makes
// the benchmarks that run later report an error.
bool s_failed = false;
void RecordExit(int) { s_failed = true; }

// Keeps one assembled program alive together with what points into it: strings holds pointers into
// program.strings, and buffer->data points at program.code. Neither may be resized once Assemble
// has filled them in. Members are destroyed in reverse order, so code and buffer go before the
// bytes they were built on.
struct Assembled {
    AsmProgram program;
    std::vector<const char*> strings;
    std::unique_ptr<VMBuffer> buffer;
    std::unique_ptr<CCode> code;
};

int32_t s_fibIndex = -1;

// Turns assembly text into code the VM can run. On an assembly error it prints the message and
// returns null, which RunProgram reports as a skipped benchmark.
std::unique_ptr<Assembled> Assemble(const std::string& text, const char* name, int32_t locals)
{
    AsmResolver resolver;
    // Only "fib" resolves, to its script index offset by FUNCTION_SCRIPT_BASE; another name gives
    // -1. s_fibIndex is read when the name is looked up, so it must be set before a text that
    // calls fib is assembled.
    resolver.functionIndex = [](const std::string& n) { return n == "fib" ? FUNCTION_SCRIPT_BASE + s_fibIndex : -1; };
    auto a = std::make_unique<Assembled>();
    std::string error;
    if (!Asm_Assemble(text, &a->program, &error, &resolver)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return nullptr;
    }
    for (const std::string& s : a->program.strings)
        a->strings.push_back(s.c_str());
    a->buffer = std::make_unique<VMBuffer>();
    a->buffer->data = a->program.code.data();
    a->buffer->size = static_cast<int32_t>(a->program.code.size());
    a->buffer->localsCount = locals;
    a->code = std::make_unique<CCode>(name, a->buffer.get());
    a->code->localsCount = static_cast<uint16_t>(locals);
    return a;
}

struct Setup {
    CInstanceBase self;
    Setup()
    {
        g_ErrorState.headless = true;
        // The hook records the exit in s_failed, which lets RunProgram report a runtime error
        // through the benchmark state.
        Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, RecordExit, "script");
        Variable_Init();
        self.EnsureSlots(8);
    }
};

// The static runs the setup once, on the first call. Each benchmark calls this first, because
// variable lookup and the slots of self depend on it.
Setup& Env()
{
    static Setup s;
    return s;
}

// Replaces each occurrence of key as plain text, so a program using the placeholder N must have no
// other capital N. The search resumes after the inserted value, which keeps a value containing the
// key from being replaced again. The key must not be empty, or the loop would not end.
std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// Runs the whole program once per iteration and compares its return value exactly with expect; a
// negative expect turns the comparison off. Exact comparison works because the expected results
// are whole numbers well below 2^53.
void RunProgram(benchmark::State& state, Assembled* a, double expect)
{
    if (a == nullptr) {
        state.SkipWithError("assembly failed");
        return;
    }
    // Each program has its own string list, so the VM's table is set again before the program
    // runs.
    VM_SetPackageStrings(a->strings.data(), static_cast<int32_t>(a->strings.size()));
    for (auto _ : state) {
        RValue result = RValue_Real(0);
        VM_Execute(a->code.get(), Instance_Of(&Env().self), nullptr, &result, nullptr, 0, nullptr, 0, nullptr);
        if (s_failed || (expect >= 0 && RValue_ToReal(&result) != expect)) {
            state.SkipWithError("wrong result or runtime error");
            break;
        }
        if (RValue_NeedsFree(result))
            RValue_Free(&result);
    }
}

// i = 0; sum = 0; while (i < N) { sum = sum + i + self.step; i = i + 1 } return sum
void BM_CountingLoop(benchmark::State& state)
{
    Env();
    RValue one = RValue_Real(1);
    RValue_Set(Env().self.GetSlotDirect(2), &one, ARRAY_NO_INDEX);
    static auto a = Assemble(Replace(R"(
        push.d 0
        pop.v.d local.#100000
        push.d 0
        pop.v.d local.#100001
    loop:
        push.l.v local.#100000
        push.d N
        set.d.v lt
        bf done
        push.l.v local.#100001
        push.l.v local.#100000
        add.v.v
        push.v self.#100002
        add.v.v
        pop.v.v local.#100001
        push.l.v local.#100000
        push.d 1
        add.d.v
        pop.v.v local.#100000
        b loop
    done:
        push.l.v local.#100001
        ret.v
    )", "N", std::to_string(kLoopCount)), "count_loop", 8);
    // Each pass adds i and the 1 stored in slot 2, giving 499,999,500,000 + 1,000,000 =
    // 500,000,500,000. The arithmetic is in double because the product does not fit a 32-bit int.
    double n = kLoopCount;
    RunProgram(state, a.get(), n * (n - 1) / 2 + n);
}
BENCHMARK(BM_CountingLoop)->Unit(benchmark::kMillisecond);

// fib(n) = n < 2 ? n : fib(n - 1) + fib(n - 2), through script calls
void BM_FibRecursive(benchmark::State& state)
{
    Env();
    static std::unique_ptr<Assembled> fib;
    static std::unique_ptr<Assembled> main;
    // The library may call this function several times; the check keeps the script from being
    // added more than once.
    if (!fib) {
        std::string a0 = std::to_string(Variable_BuiltIn_Find("argument0"));
        const std::string fibText = Replace(R"(
            push.v self.#A0
            push.d 2
            set.d.v lt
            bf recurse
            push.v self.#A0
            ret.v
        recurse:
            push.v self.#A0
            push.d 1
            sub.d.v
            call.i fib 1
            push.v self.#A0
            push.d 2
            sub.d.v
            call.i fib 1
            add.v.v
            ret.v
        )", "A0", a0);
        // the script's index must be known before its own calls assemble
        auto* script = new CScript(nullptr);
        script->name = "fib";
        s_fibIndex = Script_Add(script);
        fib = Assemble(fibText, "fib", 0);
        // The script holds a plain pointer to the code, which the static fib keeps alive for later
        // runs.
        script->code = fib->code.get();
        main = Assemble(Replace("push.d N\nconv.d.v\ncall.i fib 1\nret.v\n", "N", std::to_string(kFibN)), "fib_main", 0);
    }
    // One iteration makes 150,049 calls of fib, counting the outer one, since fib(n) takes 2 *
    // fib(n + 1) - 1 calls.
    RunProgram(state, main.get(), 46368);  // fib(24)
}
BENCHMARK(BM_FibRecursive)->Unit(benchmark::kMillisecond);

// s = ""; repeat N: s = s + "ab"; return string length through the loop count
void BM_StringBuild(benchmark::State& state)
{
    Env();
    static auto a = Assemble(Replace(R"(
        push.s ""
        pop.v.s local.#100000
        push.d 0
        pop.v.d local.#100001
    loop:
        push.l.v local.#100001
        push.d N
        set.d.v lt
        bf done
        push.l.v local.#100000
        push.s "ab"
        add.s.v
        pop.v.v local.#100000
        push.l.v local.#100001
        push.d 1
        add.d.v
        pop.v.v local.#100001
        b loop
    done:
        push.l.v local.#100001
        ret.v
    )", "N", std::to_string(kStringCount)), "string_build", 8);
    // The program returns its counter, so this confirms 20,000 passes but not the text itself,
    // which grows by two characters a pass to 40,000.
    RunProgram(state, a.get(), kStringCount);
}
BENCHMARK(BM_StringBuild)->Unit(benchmark::kMillisecond);

// for i < N: arr[i] = i; then for i < N: sum += arr[i]; return sum
void BM_ArrayFillSum(benchmark::State& state)
{
    Env();
    // An array store takes the value first and the index on top, so i is pushed twice and only the
    // second is converted to an integer. In the summing loop the running total is pushed before
    // the index, leaving it below the element for the add. Local 100000 counts in both loops and
    // is reset between them.
    static auto a = Assemble(Replace(R"(
        push.d 0
        pop.v.d local.#100000
    fill:
        push.l.v local.#100000
        push.d N
        set.d.v lt
        bf summing
        push.l.v local.#100000
        push.l.v local.#100000
        conv.v.i
        pop.v.v local.#100001[]
        push.l.v local.#100000
        push.d 1
        add.d.v
        pop.v.v local.#100000
        b fill
    summing:
        push.d 0
        pop.v.d local.#100000
        push.d 0
        pop.v.d local.#100002
    sum:
        push.l.v local.#100000
        push.d N
        set.d.v lt
        bf done
        push.l.v local.#100002
        push.l.v local.#100000
        conv.v.i
        push.v local.#100001[]
        add.v.v
        pop.v.v local.#100002
        push.l.v local.#100000
        push.d 1
        add.d.v
        pop.v.v local.#100000
        b sum
    done:
        push.l.v local.#100002
        ret.v
    )", "N", std::to_string(kArrayCount)), "array_fill_sum", 8);
    // The sum of 0 to 99,999 is 4,999,950,000, beyond a 32-bit int, so it is computed in double.
    double n = kArrayCount;
    RunProgram(state, a.get(), n * (n - 1) / 2);
}
BENCHMARK(BM_ArrayFillSum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
