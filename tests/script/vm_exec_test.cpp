// Interpreter loop: results, branches, stack growth, exit, dup, break words
// and code that would leave the stack.
#include "core/hook_table.h"
#include "vm_test_util.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/clock.h"
#include "core/stop_request.h"
#include "script/opcodes.h"
#include "script/object_base.h"
#include "script/vm_fast_paths.h"
#include "script/vm_exec.h"
#include "script/vm_handlers.h"

using namespace vmtest;

namespace {
// The value stack's limit is lowered to 16 MiB for this program (read once,
// at the first growth): the hostile pushes below reach it in a moment rather
// than filling two gigabytes under the sanitizers.
[[maybe_unused]] const bool kStackLimitLowered = setenv(kValueStackLimitTestVariable, "16777216", 0) == 0;
}  // namespace

class VMExecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
    }
    void TearDown() override { ClearScripts(); }
};

TEST_F(VMExecTest, ResultRulesAtDepthZero)
{
    struct Case {
        const char* name;
        const char* code;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"ret of a value", "push.d 2.5\nconv.d.v\nret.v\n", VALUE_REAL, 2.5},
        {"ret of a typed int", "push.i 7\nret.i\n", VALUE_REAL, 7},
        {"ret with no value gives undefined", "ret.e\n", VALUE_UNDEFINED, 0},
        {"end of code leaves the last value", "push.d 4\nconv.d.v\n", VALUE_REAL, 4},
        {"nothing pushed leaves the result", "push.i.e 1\npopz.i\n", VALUE_REAL, 0},
        {"exit with nothing pushed leaves the result", "exit.e\npush.d 9\nconv.d.v\n", VALUE_REAL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(c.code);
        RValue r = p.Run();
        EXPECT_EQ(RValue_Kind(r), c.kind);
        if (c.kind == VALUE_REAL) {
            EXPECT_DOUBLE_EQ(r.val, c.value);
        }
        RValue_Clear(&r);
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMExecTest, CountingLoopRunsExactly)
{
    // counter on the stack: 1000 turns of "add 1 until >= 1000"
    Program p(R"(
        push.i 0
    top:
        push.i.e 1
        add.i.i
        dup.i 0
        push.i 1000
        set.i.i ge
        bf top
        conv.i.v
        ret.v
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 1000);
}

TEST_F(VMExecTest, BranchOffsetsSignedAndBackward)
{
    // b @-1 jumps to the previous word; here that is a bt that leaves.
    Program p(R"(
        b start
    back:
        push.d 5
        conv.d.v
        ret.v
    start:
        b back
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 5);
    uint32_t word = 0xB67FFFFFu;  // b with offset -1
    EXPECT_EQ(VM_BranchOffset(word), -1);
    EXPECT_EQ(VM_BranchOffset(0xB6000000u), 0);
}

TEST_F(VMExecTest, DupModes)
{
    struct Case {
        const char* name;
        const char* code;  // leaves an int on top; converted and returned
        double expect;
    };
    const Case cases[] = {
        {"dup.i 0 copies the top", "push.i 3\ndup.i 0\nadd.i.i\n", 6},
        {"dup.i 1 copies the two top items", "push.i 1\npush.i 10\ndup.i 1\nadd.i.i\nadd.i.i\nadd.i.i\n", 22},
        {"dup.i 0x8002 copies the item two below", "push.i 100\npush.i 20\npush.i 3\ndup.i 0x8002\n", 100},
        {"dup.d copies 8-byte items", "push.d 1.5\ndup.d 0\nadd.d.d\nconv.d.i\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(std::string(c.code) + "conv.i.v\nret.v\n");
        RValue r = p.Run();
        EXPECT_DOUBLE_EQ(r.val, c.expect);
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMExecTest, DupOfStringValueAddsReference)
{
    // Two references while both copies are on the stack.
    Program p(R"(
        push.s "abc"
        conv.s.v
        dup.v 0
        call.i vmtest_refs 1
        ret.v
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 2);
}

TEST_F(VMExecTest, DupSwapModeExchangesGroups)
{
    // Stack top first: A, B1, B2 -> B1, B2, A with a = 1, b = 2.
    Program p(R"(
        push.d 2          ; B2
        conv.d.v
        push.d 1          ; B1
        conv.d.v
        push.d 100        ; A
        conv.d.v
        dup.v 0x112
        ret.v
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 1);  // B1 is now on top
}

TEST_F(VMExecTest, DupSwapModeOnTypedItemIsBuiltinError)
{
    Program p("push.i 1\npush.i 2\ndup.i 0x112\n");
    p.Run();
    ASSERT_FALSE(Errors().exitCodes.empty());
    EXPECT_EQ(Errors().exitCodes[0], 1);
    EXPECT_EQ(g_ErrorState.lastCompileError, "Argument type 2 currently unhandled by DoDup swap mode");
}

TEST_F(VMExecTest, PushConstantsOfEveryType)
{
    struct Case {
        const char* name;
        const char* code;
        uint32_t kind;
        double value;
    };
    const Case cases[] = {
        {"push.i.e sign-extends", "push.i.e -1\nconv.i.v\n", VALUE_REAL, -1},
        {"push.e sign-extends", "push.e -7\nconv.i.v\n", VALUE_REAL, -7},
        {"push.i takes 32 bits", "push.i 70000\nconv.i.v\n", VALUE_REAL, 70000},
        {"push.l gives int64", "push.l 5000000000\nconv.l.v\n", VALUE_INT64, 5000000000.0},
        {"push.b gives bool", "push.b true\nconv.b.v\n", VALUE_BOOL, 1},
        {"push.f widens exactly", "push.f 2.75\nconv.f.v\n", VALUE_REAL, 2.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p(std::string(c.code) + "ret.v\n");
        RValue r = p.Run();
        ASSERT_EQ(RValue_Kind(r), c.kind);
        if (c.kind == VALUE_INT64)
            EXPECT_EQ(r.v64, static_cast<int64_t>(c.value));
        else
            EXPECT_DOUBLE_EQ(r.val, c.value);
    }
}

TEST_F(VMExecTest, StringPushesMakeFreshRecordsAndNoHandlesLeak)
{
    int32_t before = VMStr_LiveCount();
    Program p(R"(
        push.s "x"
        push.s "x"
        add.s.s
        conv.s.v
        call.i vmtest_refs 1
        ret.v
    )");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 1);
    EXPECT_EQ(VMStr_LiveCount(), before);
}

TEST_F(VMExecTest, BreakWordChecksArrayIndex)
{
    struct Case {
        const char* name;
        int32_t index;
        const char* error;  // null: no error
    };
    const Case cases[] = {
        {"zero", 0, nullptr},
        {"last", 31999, nullptr},
        {"negative", -1, "Array index must be +'ve"},
        {"too large", 32000, "Array index must be < 32000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p("push.i " + std::to_string(c.index) + "\nbreak.e.e -1\nconv.i.v\nret.v\n");
        RValue r = p.Run();
        if (c.error == nullptr) {
            EXPECT_TRUE(Errors().exitCodes.empty());
            EXPECT_DOUBLE_EQ(r.val, c.index);
        } else {
            ASSERT_EQ(Errors().exitCodes.size(), 1u);
            EXPECT_EQ(Errors().exitCodes[0], -1);
            EXPECT_EQ(g_ErrorState.lastCompileError, c.error);
        }
    }
}

TEST_F(VMExecTest, BreakpointWordRunsTheInstructionOnce)
{
    // A break word written in the code with no saved instruction is stepped
    // over; the code around it runs normally.
    Program p("push.i 4\nbreak.e.e 0\nconv.i.v\nret.v\n");
    RValue r = p.Run();
    EXPECT_DOUBLE_EQ(r.val, 4);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMExecTest, HostileCodeStopsWithAnErrorInsteadOfLeavingTheStack)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"endless pushes", "top:\npush.i 1\nb top\n"},
        {"pops past the stack end", "top:\npopz.v\nb top\n"},
        {"dup of more items than exist", "push.i 1\ndup.i 0x7fff\n"},
        {"call with more arguments than exist", "call.i vmtest_sum 9000\n"},
        {"branch outside the code", "b @100\n"},
        {"swap of more values than exist", "push.d 1\nconv.d.v\ndup.v 0x1ff\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        Program p(c.code);
        p.Run();
        EXPECT_EQ(Errors().exitCodes.size(), 1u);
    }
}

TEST_F(VMExecTest, BranchesCountedAndMessagesPumpedEvery4096)
{
    static int pumps = 0;
    pumps = 0;
    Hooks_Set(g_VMMessageHooks, &VMMessageHooks::pump, [] { ++pumps; }, "script");
    g_VMBranchCount = 0;
    // 8192 back branches of a b + bt loop (two branches per turn).
    Program p(R"(
        push.i 0
    top:
        push.i.e 1
        add.i.i
        dup.i 0
        push.i 4096
        set.i.i lt
        bt next
    next:
        .word 0xb6000001   ; b to the next word
        dup.i 0
        push.i 4096
        set.i.i lt
        bt top
        popz.i
    )");
    p.Run();
    Hooks_Reset(g_VMMessageHooks);
    EXPECT_EQ(g_VMBranchCount, 3u * 4096u);
    EXPECT_EQ(pumps, 3);
}

// The interpreter's default hook asks the window layer for messages at the
// first periodic check, then at most once a millisecond however often the
// loop reaches its check; a check after a pause pumps again.
TEST_F(VMExecTest, DefaultPumpAsksTheWindowAtMostOnceAMillisecond)
{
    using Clock = std::chrono::steady_clock;
    static int windowPumps = 0;
    Hooks_Set(g_MessagePumpHooks, &MessagePumpHooks::pump, [] { ++windowPumps; }, "window");
    Hooks_Reset(g_VMMessageHooks);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    windowPumps = 0;
    Clock::time_point start = Clock::now();
    g_VMBranchCount = 0;
    // The branches of a tight loop: a periodic check every 4096.
    for (int i = 0; i < 30000; ++i)
        VM_CountBranch();
    double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_GE(windowPumps, 1);
    EXPECT_LE(windowPumps, 1 + static_cast<int>(elapsedMs));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int before = windowPumps;
    VM_PumpMessagesPaced();
    EXPECT_EQ(windowPumps, before + 1);
    Hooks_Reset(g_MessagePumpHooks);
}

// A stop request arriving while code spins (here: at the first message
// pump) ends the run at the next periodic check, on every branch form, inside
// called scripts too, without an error; the code after the loop never runs.
TEST_F(VMExecTest, StopRequestEndsEndlessLoopsOnEveryBranchForm)
{
    struct Case {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"b", "top:\nb top\n"},
        {"bt", "top:\npush.i 1\nbt top\n"},
        {"bf", "top:\npush.i 0\nbf top\n"},
        {"compare and branch", "top:\npush.d 1\npush.d 2\nset.d.d lt\nbt top\n"},
        {"branch to itself", "top:\n.word 0xb6000000\n"},
        {"loop in a called script", "call.i scr_spin 0\npopz.v\n"},
    };
    AddScript("scr_spin", "top:\npush.i 1\nbt top\nret.v\n");
    static int pumps = 0;
    Hooks_Set(g_VMMessageHooks, &VMMessageHooks::pump, [] {
        if (++pumps == 1)
            StopRequest_Set();
        if (pumps > 1000) {  // the request was ignored: the loop would spin for ever
            ADD_FAILURE() << "stop request ignored";
            std::_Exit(1);
        }
    }, "script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetErrors();
        pumps = 0;
        g_VMBranchCount = 0;
        Program p(std::string(c.code) + "push.i 7\nconv.i.v\nret.v\n");
        RValue r = p.Run();
        EXPECT_EQ(pumps, 1);
        EXPECT_NE(RValue_Kind(r) == VALUE_REAL ? r.val : 0.0, 7.0);
        EXPECT_TRUE(Errors().exitCodes.empty());
        RValue_Clear(&r);
        StopRequest_Clear();
    }
    Hooks_Reset(g_VMMessageHooks);
    ClearScripts();
}

TEST_F(VMExecTest, EventFlagPutsSelfAtTheHeadOfTheScopeChain)
{
    static QVObjectBase* seen = nullptr;
    int32_t index;
    if (!Function_Find("vmtest_scope_head", &index))
        Function_Add("vmtest_scope_head", [](RValue*, CInstance*, CInstance*, int, RValue*) { seen = g_ScopeChainHead; }, 0, 0);
    CInstanceBase instance;
    auto* self = reinterpret_cast<CInstance*>(&instance);
    Program p("call.i vmtest_scope_head 0\npopz.v\n");
    QVObjectBase* before = g_ScopeChainHead;
    for (uint32_t flags : {0u, 1u}) {
        seen = nullptr;
        RValue result = RValue_Real(0);
        VM_Execute(p.code(), self, nullptr, &result, nullptr, 0, nullptr, flags, nullptr);
        EXPECT_EQ(seen, flags == 1 ? static_cast<QVObjectBase*>(&instance) : before) << flags;
        EXPECT_EQ(g_ScopeChainHead, before);
    }
}

TEST_F(VMExecTest, TopLevelLocalsGetDenseSlotsFromTheCodesOwnCount)
{
    // The package-wide count is what the program has before any package
    // declared one: the code's own count must size the locals object.
    int32_t saved = g_VMLocalVariableCount;
    g_VMLocalVariableCount = 0;
    Program p(R"(
        push.d 1
        pop.v.d local.#100000
        push.d 2
        pop.v.d local.#100001
        call.i vmtest_local_overflow 0
        ret.v
    )");
    p.code()->localsCount = 2;
    RValue r = p.Run();
    g_VMLocalVariableCount = saved;
    EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 0);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

namespace {
int s_pauses = 0;
void CountPause(VMExec*) { ++s_pauses; }
}  // namespace

TEST_F(VMExecTest, BreakpointsTriggerInCodeThatAlreadyRan)
{
    // local = 0; while (local < 3) local = local + 1; return local
    // Word 10 is the comparison inside a fused "local < constant, bf"; word
    // 17 the addition inside a fused "local + constant"; word 0 a plain push.
    const char* text = R"(
        push.d 0
        pop.v.d local.#100000
    top:
        push.l.v local.#100000
        push.d 3
        set.d.v lt
        bf done
        push.l.v local.#100000
        push.d 1
        add.d.v
        pop.v.v local.#100000
        b top
    done:
        push.l.v local.#100000
        ret.v
    )";
    struct Case {
        int word;
        int hits;
    };
    const Case cases[] = {{0, 1}, {10, 4}, {17, 3}};
    Hooks_Set(g_VMDebugPause, &DebugPauseHooks::pausedLoop, CountPause, "debug");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Program p(text);
        p.code()->localsCount = 1;
        RValue first = p.Run();  // the decoded form is built now
        EXPECT_DOUBLE_EQ(RValue_ToReal(&first), 3);
        auto* at = const_cast<uint32_t*>(reinterpret_cast<const uint32_t*>(p.code()->bytecode->data)) + c.word;
        uint32_t instruction = *at;
        s_pauses = 0;
        Breakpoint_Set(at);
        Breakpoint_ApplyAll();
        RValue r = p.Run();
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 3);
        EXPECT_EQ(s_pauses, c.hits);
        // Cleared while armed: the instruction comes back and runs fast again.
        Breakpoint_Clear(at);
        EXPECT_EQ(*at, instruction);
        s_pauses = 0;
        r = p.Run();
        EXPECT_DOUBLE_EQ(RValue_ToReal(&r), 3);
        EXPECT_EQ(s_pauses, 0);
    }
    Hooks_Reset(g_VMDebugPause);
    EXPECT_TRUE(Errors().exitCodes.empty());
}

TEST_F(VMExecTest, EventRunAfterAnErrorEndedTheLastOneStartsClean)
{
    // One event run fails two scripts deep (the error is trapped, so the
    // process goes on); the next event runs at the same depth, one of them
    // after a run with arguments there, must each run whole, see their own
    // argument count and leave no context behind.
    g_ErrorState.trapped = true;
    AddScript("scr_fail", "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n");
    AddScript("scr_mid", "call.i scr_fail 0\nret.v\n");
    AddScript("scr_count", "call.i vmtest_code_name 0\npopz.v\ncall.i vmtest_argc 0\nret.v\n");
    Program failing("call.i scr_mid 0\npopz.v\ncall.i vmtest_code_name 0\npopz.v\nexit.i\n", "failing");
    Program next(R"(
        call.i vmtest_code_name 0
        popz.v
        push.d 4
        conv.d.v
        call.i scr_count 1
        push.i 1
        conv.i.v
        set.v.v eq
        bf done
        call.i vmtest_code_name 0
        popz.v
    done:
        exit.i
    )", "next");
    Program withArguments("push.i 0\nconv.i.v\nret.v\n", "with_arguments");
    RValue args[3] = {RValue_Real(1), RValue_Real(2), RValue_Real(3)};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CodeNamesSeen().clear();
        VM_ExecuteHandler(failing.code(), nullptr, nullptr);
        EXPECT_TRUE(g_ErrorState.errorFlag);
        if (round == 2) {
            RValue r = withArguments.Run(3, args);
            RValue_Clear(&r);
        }
        VM_ExecuteHandler(next.code(), nullptr, nullptr);
        EXPECT_EQ(CodeNamesSeen(), (std::vector<std::string>{"next", "scr_count", "next"}));
        EXPECT_EQ(g_VMState.exec, nullptr);
        EXPECT_EQ(g_VMArgCount, 0);
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}

namespace {

// What code saw of the interpreter's state: the running code, whether the
// state's context was the one running it, and the built-in name.
struct SeenState {
    std::string code;
    bool current;
    std::string builtin;
    bool operator==(const SeenState&) const = default;
};
std::vector<SeenState> s_builtinSaw;   // what vmtest_state and vmtest_nest saw
std::vector<SeenState> s_stepSaw;      // what every instruction saw
CCode* s_nestedCode = nullptr;

SeenState StateNow(const VMExec* running)
{
    const VMExec* exec = g_VMState.exec;
    return {exec != nullptr ? exec->codeName : "", exec != nullptr && exec == running, g_VMState.builtinName};
}

void RecordState(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    s_builtinSaw.push_back(StateNow(g_VMState.exec));
    *result = RValue_Real(0);
}

// Runs s_nestedCode as a nested run, then records what it sees.
void RunNested(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    const VMExec* caller = g_VMState.exec;
    RValue inner = RValue_Real(0);
    VM_Execute(s_nestedCode, nullptr, nullptr, &inner, nullptr, 0, nullptr, 0, nullptr);
    RValue_Clear(&inner);
    s_builtinSaw.push_back(StateNow(caller));
    *result = RValue_Real(0);
}

VMDebugAction RecordStep(VMExec* ctx)
{
    s_stepSaw.push_back(StateNow(ctx));
    return VMDebugAction::Run;
}

}  // namespace

TEST_F(VMExecTest, NestedRunSeesItsOwnStateAndGivesTheOuterRunsBack)
{
    // A built-in of the outer run starts a nested run. Every instruction of
    // either run sees its own context as the current one and no built-in
    // being called; inside a built-in the name is that built-in's, and when
    // the nested run ends (whole, or stopped by an error two scripts deep)
    // the outer run's context and built-in come back.
    int32_t index = -1;
    if (!Function_Find("vmtest_state", &index)) {
        Function_Add("vmtest_state", RecordState, 0, 0);
        Function_Add("vmtest_nest", RunNested, 0, 0);
    }
    g_ErrorState.trapped = true;
    AddScript("scr_fail", "push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n");
    AddScript("scr_mid", "call.i scr_fail 0\nret.v\n");
    struct Case {
        const char* name;
        const char* inner;
        bool fails;
    } cases[] = {
        {"nested run ends", "call.i vmtest_state 0\npopz.v\nexit.i\n", false},
        {"nested run fails two scripts deep", "call.i vmtest_state 0\npopz.v\ncall.i scr_mid 0\npopz.v\nexit.i\n", true},
    };
    Program outer("call.i vmtest_nest 0\npopz.v\ncall.i vmtest_state 0\npopz.v\nexit.i\n", "outer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program inner(c.inner, "inner");
        s_nestedCode = inner.code();
        s_builtinSaw.clear();
        s_stepSaw.clear();
        g_ErrorState.errorFlag = false;
        g_VMState.builtinName = "";  // as outside any run
        g_VMState.debugStepCheck = RecordStep;
        RValue r = outer.Run();
        g_VMState.debugStepCheck = nullptr;
        RValue_Clear(&r);
        EXPECT_EQ(g_ErrorState.errorFlag, c.fails);
        EXPECT_EQ(s_builtinSaw, (std::vector<SeenState>{
                                    {"inner", true, "vmtest_state"},
                                    {"outer", true, "vmtest_nest"},
                                    {"outer", true, "vmtest_state"},
                                }));
        ASSERT_FALSE(s_stepSaw.empty());
        for (const SeenState& step : s_stepSaw) {
            EXPECT_TRUE(step.current) << step.code;
            EXPECT_EQ(step.builtin, "") << step.code;
        }
        EXPECT_EQ(g_VMState.exec, nullptr);
        EXPECT_STREQ(g_VMState.builtinName, "");
    }
    EXPECT_TRUE(Errors().exitCodes.empty());
}
