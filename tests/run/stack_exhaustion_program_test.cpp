// Games whose scripts recurse through built-ins that run script code (a
// forEach callback that calls forEach again, a comparator that sorts its own
// array, a script run by action_execute_script): the recursion goes as deep
// as the native stack allows; when it runs out, the innermost run is
// abandoned with one "Stack overflow..." box naming its code, holds nothing
// afterwards, and the runs that started it go on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "run/program_test_util.h"

namespace {

// ---- assembler lines -----------------------------------------------------------------------------

std::string Num(double n) { return "    push.d " + std::to_string(n) + "\n    conv.d.v\n"; }
std::string Print(const std::string& text) { return "    push.s \"" + text + "\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"; }
// The function value of script `index` (JavaScript mode).
std::string FunctionOf(int index) { return "    push.i " + std::to_string(100000 + index) + "\n    conv.i.v\n    call.i @@script_ref@@ 1\n"; }
// holder.name(argument) with the argument pushed before; the result dropped.
std::string Method(const std::string& holder, const std::string& name)
{
    return "    push.v " + holder + "\n    push.v " + holder + "\n    push.v member." + name + "\n    call.v 1\n    popz.v\n";
}
// A new array of the numbers, in order.
std::string NewArray(std::initializer_list<double> items)
{
    std::string lines;
    for (auto it = std::rbegin(items); it != std::rend(items); ++it)
        lines += Num(*it);
    return lines + "    call.i @@NewArray@@ " + std::to_string(items.size()) + "\n";
}
// global.d += 1.
std::string CountLevel(bool js) { return "    push.v global.d\n" + Num(1) + (js ? "    add.v.v js\n" : "    add.v.v\n") + "    pop.v.v global.d\n"; }
// Branches to `label` unless global.d < global.lim.
std::string UnlessBelowLimit(bool js, const std::string& label)
{
    return "    push.v global.d\n    push.v global.lim\n    set.v.v " + std::string(js ? "js_lt" : "lt") + "\n    bf " + label + "\n";
}
// action_execute_script(script 0, five zeros).
const std::string kExecuteScriptZero = "    push.i 0\n    conv.i.v\n" + [] {
    std::string zeros;
    for (int i = 0; i < 5; ++i)
        zeros += "    push.i 0\n    conv.i.v\n";
    return zeros;
}() + "    call.i action_execute_script 6\n    popz.v\n";

// A game of one object, `instances` instances of it in a room at `speed`
// steps a second. Each step event adds one to global.steps, then runs `body`
// (which may be abandoned) and shows "not abandoned". The end step event
// shows global.d and ends the game once global.steps reaches `steps`. The
// create event runs `create`.
std::string StepGame(bool js, const std::string& scripts, const std::string& create, const std::string& body, int steps,
                     int instances = 1, int speed = 30)
{
    std::string game = "header project=StackGame version=15 major=1 order=rm js=" + std::string(js ? "1" : "0") + "\n" +
                       scripts + "code CreateCode\n" + create + "    exit.i\nend\ncode StepCode\n    push.v global.steps\n" +
                       Num(1) + (js ? "    add.v.v js\n" : "    add.v.v\n") + "    pop.v.v global.steps\n" + body +
                       Print("not abandoned") + "    exit.i\nend\ncode EndStepCode\n    push.v global.d\n"
                       "    call.i show_debug_message 1\n    popz.v\n    push.v global.steps\n" + Num(steps) +
                       "    set.v.v " + (js ? "js_ge" : "ge") + "\n    bf more\n    call.i game_end 0\n    popz.v\n"
                       "more:\n    exit.i\nend\nobject obj\nevent obj create 0 CreateCode\nevent obj step 0 StepCode\n"
                       "event obj step 2 EndStepCode\nroom rm speed=" + std::to_string(speed) + "\n";
    for (int i = 0; i < instances; ++i)
        game += "instance rm obj 0 0\n";
    return game;
}

// global.d := 0 and global.steps := 0 (once), global.lim := `limit`.
std::string Start(int limit) { return Num(0) + "    pop.v.v global.d\n" + Num(limit) + "    pop.v.v global.lim\n"; }

// ---- recursions ----------------------------------------------------------------------------------

struct Recursion {
    const char* name;
    bool js;
    std::string scripts;  // script 0 recurses
    std::string start;    // step code that starts the recursion
};

void PrintTo(const Recursion& r, std::ostream* os) { *os << r.name; }

// z = [1]; function cb() { d++; z.forEach(cb); } z.forEach(cb);
Recursion ForEachItself()
{
    return {"forEach_calls_itself", true,
            "script Cb cvl_Cb\ncode cvl_Cb args=0 entry=4\n    exit.i\n" + CountLevel(true) + "    push.v global.cb\n" +
                Method("global.z", "forEach") + "    exit.i\nend\n",
            NewArray({1}) + "    pop.v.v global.z\n" + FunctionOf(0) + "    pop.v.v global.cb\n    push.v global.cb\n" +
                Method("global.z", "forEach")};
}

// z = [2, 1]; z.sort(function cmp(a, b) { d++; z.sort(cmp); return a - b; });
Recursion ComparatorSortsItsArray()
{
    return {"comparator_sorts_its_own_array", true,
            "script Cmp cvl_Cmp\ncode cvl_Cmp args=2 entry=4\n    exit.i\n" + CountLevel(true) + "    push.v global.cmp\n" +
                Method("global.z", "sort") + "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n"
                "    ret.v\nend\n",
            NewArray({2, 1}) + "    pop.v.v global.z\n" + FunctionOf(0) + "    pop.v.v global.cmp\n    push.v global.cmp\n" +
                Method("global.z", "sort")};
}

// try { z.forEach(cb) } catch (e) { show "caught" }: no try block takes the
// exhaustion.
Recursion ForEachItselfInTry()
{
    Recursion r = ForEachItself();
    r.name = "forEach_calls_itself_in_a_try_block";
    r.start = "    push.i -1\n    conv.i.v\n    push.i label:caught\n    conv.i.v\n    call.i @@try_hook@@ 2\n    popz.v\n" +
              r.start + "    call.i @@try_unhook@@ 0\n    popz.v\n    b tried\ncaught:\n    call.i @@try_unhook@@ 0\n    popz.v\n"
              "    call.i @@finish_catch@@ 0\n    popz.v\n    popz.v\n" + Print("caught") + "tried:\n";
    return r;
}

// Ordinary mode: script 0 runs itself through action_execute_script.
Recursion ScriptRunsItself()
{
    return {"script_runs_itself", false,
            "script E cvl_E\ncode cvl_E\n" + CountLevel(false) + kExecuteScriptZero + "    exit.i\nend\n",
            kExecuteScriptZero};
}

// ---- running -------------------------------------------------------------------------------------

class StackExhaustion : public ProgramTest {
protected:
    /// Runs the game headless with the stack limit `stackKb` (0: as it is),
    /// killed after `seconds`; returns the exit code (-1 when it did not
    /// exit) and keeps in *peakKb the run's peak resident memory.
    int Run(int stackKb = 0, long* peakKb = nullptr, int seconds = 120)
    {
        std::string cmd = "cd '" + dir + "' && rm -f out.txt && " +
                          (stackKb > 0 ? "ulimit -s " + std::to_string(stackKb) + " && " : std::string()) +
                          // the sanitizer's quarantine would hold what the runs free
                          (peakKb != nullptr ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" " : "") + "TMPDIR='" +
                          dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' exec timeout -s KILL " + std::to_string(seconds) +
                          " '" + KinetProgramPath() + "' -headless -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        long peak = 0;
        int code = RunShellMeasured(cmd, &peak);
        if (peakKb != nullptr)
            *peakKb = peak;
        out = ReadWholeFile(dir + "/out.txt");
        return code;
    }

    int Count(const std::string& text) const { return CountIn(out, text); }
    /// Boxes shown: the null box writes each text on standard error.
    int Boxes(const std::string& codeName) const
    {
        return CountIn(ReadWholeFile(dir + "/stderr.txt"), codeName + "\n");
    }

    static int CountIn(const std::string& where, const std::string& text)
    {
        int n = 0;
        for (size_t at = where.find(text); at != std::string::npos; at = where.find(text, at + 1))
            ++n;
        return n;
    }
};

class ExhaustingRecursion : public StackExhaustion, public ::testing::WithParamInterface<Recursion> {};

// Two instances start a recursion without end in each of two steps. Each
// time the innermost run is abandoned with one box naming the recursing
// code (a catch around the recursion never runs); the runs outside it and
// the step events go on, and the first end step of the second step ends the
// game. A smaller stack limit keeps the runs short: how deep they go does
// not matter here.
TEST_P(ExhaustingRecursion, AbandonsTheInnermostRunWithOneBoxAndItsCallersGoOn)
{
    const Recursion& r = GetParam();
    WriteGame(StepGame(r.js, r.scripts, Num(0) + "    pop.v.v global.steps\n", Start(1000000000) + r.start, 4, 2));
    ASSERT_EQ(Run(512), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000) << out.substr(0, 2000);
    // the recursing code: the last word of the script line
    const std::string line = r.scripts.substr(0, r.scripts.find('\n'));
    const std::string name = line.substr(line.rfind(' ') + 1);
    EXPECT_EQ(Boxes(name), 4) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
    EXPECT_EQ(Count("not abandoned"), 4) << out.substr(0, 2000);
    EXPECT_EQ(Count("caught"), 0) << out.substr(0, 2000);
    // each end step shows how deep the recursion went: hundreds of levels
    int ends = 0;
    for (size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1) {
        std::string line = out.substr(at, next - at);
        if (line == "not abandoned")
            continue;
        EXPECT_GT(std::atof(line.c_str()), 300) << out.substr(0, 2000);
        ++ends;
    }
    EXPECT_EQ(ends, 3) << out.substr(0, 2000);
}

// A script that adds to global.depth, runs itself, then adds to
// global.after, started from a create event: only the deepest run is
// abandoned, so every caller adds to global.after and the create event
// goes on; the box names the script.
TEST_F(StackExhaustion, OnlyTheDeepestRunIsAbandoned)
{
    const std::string add = "    push.d 1\n    conv.d.v\n    add.v.v\n";
    WriteGame("header project=Deep version=15 major=1 order=rm\nscript deep gml_Script_deep\ncode gml_Script_deep\n"
              "    push.v global.depth\n" + add + "    pop.v.v global.depth\n" + kExecuteScriptZero +
              "    push.v global.after\n" + add + "    pop.v.v global.after\n    exit.i\nend\ncode Create\n" + Num(0) + "    pop.v.v global.depth\n" + Num(0) +
              "    pop.v.v global.after\n" + kExecuteScriptZero + Print("create event went on") +
              "    push.v global.depth\n    push.v global.after\n    sub.v.v\n    call.i show_debug_message 1\n    popz.v\n"
              "    exit.i\nend\ncode RoomCode\n    exit.i\nend\nobject obj\nevent obj create 0 Create\n"
              "room rm code=RoomCode\ninstance rm obj 0 0\n");
    ASSERT_EQ(Run(512), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
    EXPECT_EQ(out, "create event went on\n1\n");
    EXPECT_EQ(Boxes("gml_Script_deep"), 1) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Table, ExhaustingRecursion,
                         ::testing::Values(ForEachItself(), ComparatorSortsItsArray(), ForEachItselfInTry(),
                                           ScriptRunsItself()),
                         [](const ::testing::TestParamInfo<Recursion>& info) { return std::string(info.param.name); });

// ---- depth ---------------------------------------------------------------------------------------

struct Walk {
    const char* name;
    bool js;
    std::string scripts;  // script 0 goes one level deeper while global.d < global.lim
    std::string start;
    int levels;
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

// function w(x) { d++; if (d < lim) one.METHOD(w); return x; }
Walk LibraryWalk(const char* name, const char* method)
{
    return {name, true,
            "script W cvl_W\ncode cvl_W args=1 entry=4\n    exit.i\n" + CountLevel(true) + UnlessBelowLimit(true, "done") +
                "    push.v global.w\n" + Method("global.one", method) + "done:\n    push.v builtin.argument0\n    ret.v\nend\n",
            NewArray({1}) + "    pop.v.v global.one\n" + FunctionOf(0) + "    pop.v.v global.w\n    push.v global.w\n" +
                Method("global.one", method),
            10000};
}

// function cmp(a, b) { d++; if (d < lim) { var t = [2, 1]; t.sort(cmp); } return a - b; }
Walk ComparatorWalk()
{
    return {"sort_comparator", true,
            "script S cvl_S\ncode cvl_S args=2 entry=4\n    exit.i\n" + CountLevel(true) + UnlessBelowLimit(true, "done") +
                NewArray({2, 1}) + "    pop.v.v local.t\n    push.v global.cmp\n" + Method("local.t", "sort") +
                "done:\n    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n    ret.v\nend\n",
            NewArray({2, 1}) + "    pop.v.v global.t\n" + FunctionOf(0) + "    pop.v.v global.cmp\n    push.v global.cmp\n" +
                Method("global.t", "sort"),
            10000};
}

// Ordinary mode: script 0 runs itself once through action_execute_script.
Walk ScriptWalk()
{
    return {"action_execute_script", false,
            "script E cvl_E\ncode cvl_E\n" + CountLevel(false) + UnlessBelowLimit(false, "done") + kExecuteScriptZero +
                "done:\n    exit.i\nend\n",
            kExecuteScriptZero, 10000};
}

// function r() { d++; if (d < lim) r(); } called as a plain function: one
// interpreter run holds every level.
Walk PlainRecursion()
{
    return {"plain_recursion", true,
            "script R cvl_R\ncode cvl_R args=0 entry=4\n    exit.i\n" + CountLevel(true) + UnlessBelowLimit(true, "done") +
                "    call.i @@GlobalScope@@ 0\n    push.v global.r\n    call.v 0\n    popz.v\ndone:\n    exit.i\nend\n",
            FunctionOf(0) + "    pop.v.v global.r\n    call.i @@GlobalScope@@ 0\n    push.v global.r\n    call.v 0\n    popz.v\n",
            150000};
}

class DeepWalk : public StackExhaustion, public ::testing::WithParamInterface<Walk> {};

// A walk that recurses through a library method (or plain calls) as deep as
// asked ends normally at the bottom: no report, the step finishes.
TEST_P(DeepWalk, ReachesItsDepthAndReturns)
{
    const Walk& w = GetParam();
    WriteGame(StepGame(w.js, w.scripts, Num(0) + "    pop.v.v global.steps\n", Start(w.levels) + w.start, 1));
    ASSERT_EQ(Run(), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000) << out.substr(0, 2000);
    EXPECT_EQ(out, "not abandoned\n" + std::to_string(w.levels) + "\n") << out.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Table, DeepWalk,
                         ::testing::Values(LibraryWalk("forEach", "forEach"), LibraryWalk("map", "map"), ComparatorWalk(),
                                           ScriptWalk(), PlainRecursion()),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.name); });

// ---- memory --------------------------------------------------------------------------------------

// The stack limit of the runs of the test below. A sanitized build gives
// the game thread sixteen times the stack for a limit and takes about as
// many times the stack per level, but keeps a smaller share as margin: at
// 256 KB its events went 950 levels deep (the plain build's about 570) and
// took three times as long; 176 KB gives it about 610.
#if defined(KINET_SANITIZED)
constexpr int kAbandonStackKb = 176;
#else
constexpr int kAbandonStackKb = 256;
#endif

// A thousand instances in one step; the first `exhausting` of them run the
// forEach recursion without end (the array and the function are made once,
// so the events make no garbage of their own). A thousand abandoned recursions
// leave no more memory held at the peak than ten do (a small stack limit
// keeps each one short).
TEST_F(StackExhaustion, AThousandAbandonedRecursionsHoldNoMoreThanTen)
{
    const Recursion r = ForEachItself();
    auto peakAfter = [&](int exhausting) {
        const std::string create = Num(0) + "    pop.v.v global.steps\n" + Num(exhausting) + "    pop.v.v global.limit\n" +
                                   NewArray({1}) + "    pop.v.v global.z\n" + FunctionOf(0) + "    pop.v.v global.cb\n";
        const std::string body = "    push.v global.steps\n    push.v global.limit\n    set.v.v js_le\n    bf spared\n" +
                                 Start(1000000000) + "    push.v global.cb\n" + Method("global.z", "forEach") + "spared:\n";
        WriteGame(StepGame(true, r.scripts, create, body, 1000, 1000, 1000));
        long peakKb = 0;
        EXPECT_EQ(Run(kAbandonStackKb, &peakKb), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
        EXPECT_EQ(Boxes("cvl_Cb"), exhausting);
        EXPECT_EQ(Count("not abandoned"), 1000);
        return peakKb;
    };
    const long ten = peakAfter(10);
    const long thousand = peakAfter(1000);
    // Each abandoned event leaves a recursion hundreds of levels deep, so
    // anything one of them kept would be far more than the 4 KB each of a
    // thousand may add within the margin. The margin covers how much more
    // the sanitizer's allocator maps on a busy machine (up to 1.5 MB between
    // two runs of the same game).
    EXPECT_LT(thousand, ten + 4096) << "KB";
}

}  // namespace
