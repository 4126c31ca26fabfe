// Frame pacing arithmetic, the phase order of one frame step, the stop after
// a phase that leaves a room change pending, and the room and game commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/debug_overlay.h"
#include "run/frame_step.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "world/room_commands.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

// The wait is 1,000,000 / speed in microseconds, rounded down, less the time already spent, and
// held between 0 and 1,000,000. At speed 30 a frame lasts 33333, so 10000 elapsed leaves 23333; at
// speed 60 an elapsed 20000 would give -3334 and yields 0. A speed of 0 or below waits the full
// second, and a negative elapsed time cannot lengthen the wait past it.
TEST(FramePacing, WaitToTheFrameDeadline)
{
    struct Case {
        const char* name;
        int32_t speed;
        int64_t elapsed;
        int64_t wait;
    } cases[] = {
        {"speed_30_after_10ms", 30, 10000, 23333},
        {"speed_60_fresh", 60, 0, 16666},
        {"overrun_gives_no_wait", 60, 20000, 0},
        {"speed_0_waits_a_second", 0, 0, 1000000},
        {"negative_speed_waits_a_second", -5, 0, 1000000},
        {"speed_1_capped_at_a_second", 1, -5, 1000000},
        {"speed_1000", 1000, 400, 600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run_FrameWait(c.speed, c.elapsed), c.wait) << c.name;
}

// What the doubles of the frame phases and the tick's steps are installed as:
// they replace the whole tables, whose modules claim only their own fields.
constexpr const char* kTestOwner = "frame step test";

// Records the phases of a step; one phase may request a room change.
std::vector<std::string> g_log;
// Holds a phase name, or one of two switches that no phase logs: "no_timeline" steers the
// updateInstances double and "physics" the handleMotion double, neither leaving a room change
// pending. Empty matches nothing, so the step runs through.
std::string g_changeIn;

// Logs the phase before it sets the pending code, so the phase that asks for the change is itself
// the last one logged when the step stops.
void Note(const std::string& phase)
{
    g_log.push_back(phase);
    if (phase == g_changeIn)
        g_PendingRoomCode = 3;
}

class FrameStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the doubles go in; TearDown reinstalls this copy so later tests get the
        // real phases back.
        saved = Run_FramePhases();
        g_log.clear();
        g_changeIn.clear();
        g_PendingRoomCode = PENDING_NONE;
        // Starts from a default table, so a field not assigned below, such as frozen, keeps its
        // default. The doubles capture nothing and share their state through g_log and g_changeIn.
        FramePhases p;
        p.inputUpdate = [] { Note("input"); };
        p.updateInstances = [](bool* timeline, bool* path) {
            Note("update");
            *timeline = g_changeIn != "no_timeline";
            *path = false;
        };
        // One hook serves all three step events and tells them apart by row: 1 is begin step, 0 is
        // step, and any other value is logged as end step.
        p.handleStep = [](int32_t row) { Note(row == 1 ? "begin_step" : row == 0 ? "step" : "end_step"); };
        p.networkTick = [] { Note("network"); };
        p.handleTimelines = [] { Note("timelines"); };
        p.handleAlarms = [] { Note("alarms"); };
        p.handleKeyboard = [] { Note("keyboard"); };
        p.handleJoystick = [] { Note("joystick"); };
        p.handleMouse = [] { Note("mouse"); };
        // The returned true stands for a physics step having moved the instances, which makes
        // Run_Frame leave out the collision phase.
        p.handleMotion = [](bool) {
            Note("motion");
            return g_changeIn == "physics";
        };
        p.handleOutside = [] { Note("outside"); };
        p.handleCollisions = [] { Note("collisions"); };
        p.updateParticles = [] { Note("particles"); };
        p.removeMarked = [] { Note("remove_marked"); };
        p.drawRoom = [] { Note("draw"); };
        p.scrollBackgrounds = [] { Note("scroll"); };
        // Written straight to the log instead of through Note, as it is no phase a test can pick
        // to request a change; Phases() filters these entries out again.
        p.processDeferred = [] { g_log.push_back("deferred"); };
        // The whole table stands in for every module's phases.
        Hooks_Install(Run_FramePhases(), p, kTestOwner);
        // The counter lives outside the fixture and is not reset here, so tests compare against
        // this starting value.
        steps = Run_Globals().stepCounter;
    }
    void TearDown() override
    {
        Hooks_Install(Run_FramePhases(), saved, kTestOwner);
        g_PendingRoomCode = PENDING_NONE;
    }
    std::vector<std::string> Phases() const
    {
        std::vector<std::string> out;
        for (const std::string& s : g_log)
            if (s != "deferred")
                out.push_back(s);
        return out;
    }
    FramePhases saved;
    int64_t steps = 0;
};

TEST_F(FrameStep, RunsThePhasesInTheirOrderWithDeferredChangesAfterEach)
{
    Run_Frame();
    std::vector<std::string> expected = {"input", "update", "begin_step", "network", "timelines", "alarms", "keyboard",
                                         "joystick", "mouse", "step", "motion", "outside", "collisions", "end_step",
                                         "particles", "remove_marked", "draw", "scroll"};
    EXPECT_EQ(Phases(), expected);
    // Deferred processing follows begin step and every later event phase.
    std::vector<std::string> afterBegin(g_log.begin() + 3, g_log.begin() + 5);
    // Entries 0 to 2 are input, update and begin_step, so this also shows that no deferred
    // processing follows input or update.
    EXPECT_EQ(afterBegin, (std::vector<std::string>{"deferred", "network"}));
    EXPECT_EQ(g_log.back(), "deferred");
    EXPECT_EQ(Run_Globals().stepCounter, steps + 1);
}

// The overlay's markers of a step, in recording order under "Total", each
// closed when its phases are done, also when a room change stops the step.
TEST_F(FrameStep, OverlayMarkersBracketThePhaseGroups)
{
    struct Case {
        const char* changeIn;
        std::vector<std::string> labels;
    } cases[] = {
        {"", {"Total", "Garbage Collector", "IO&Quova", "Update", "Draw", "Scroll"}},
        {"step", {"Total", "Garbage Collector", "IO&Quova", "Update"}},
    };
    // Every clock read is a later microsecond.
    Hooks_Set(DebugOverlay_Hooks(), &OverlayHooks::clock,
              [] {
                  // Strictly rising values let the checks below use strict comparisons; with a
                  // real clock, two reads could fall in the same microsecond.
                  static uint64_t tick = 0;
                  return ++tick;
              },
              "window");
    for (const Case& c : cases) {
        g_changeIn = c.changeIn;
        g_PendingRoomCode = PENDING_NONE;
        DebugOverlay_BeginFrame();
        Run_Frame();
        int count = 0;
        // This points at the overlay's live records, so the end time that ProfileEnd writes to
        // markers[0] below is visible through it.
        const OverlayMarker* markers = DebugOverlay_Markers(&count);
        std::vector<std::string> labels;
        for (int i = 0; i < count; ++i)
            labels.push_back(markers[i].label);
        EXPECT_EQ(labels, c.labels) << c.changeIn;
        // Only "Total" is still open: one more end closes it last.
        ProfileEnd();
        for (int i = 1; i < count; ++i) {
            EXPECT_GT(markers[i].end, markers[i].start) << labels[i];
            EXPECT_LT(markers[i].end, markers[0].end) << labels[i];
        }
        DebugOverlay_EndFrame();
    }
    // The fixture restores the frame phases but not the overlay's clock, so the test must undo
    // that itself.
    Hooks_ResetField(DebugOverlay_Hooks(), &OverlayHooks::clock);
}

// A stopped step still applies the deferred changes of its last phase but does not count:
// stepCounter rises when the step runs to its end.
TEST_F(FrameStep, StopsAfterThePhaseThatLeftARoomChangePending)
{
    struct Case {
        const char* phase;
        const char* last;
    } cases[] = {
        {"begin_step", "begin_step"},
        {"alarms", "alarms"},
        {"step", "step"},
        {"end_step", "end_step"},
    };
    for (const Case& c : cases) {
        g_log.clear();
        g_changeIn = c.phase;
        g_PendingRoomCode = PENDING_NONE;
        int64_t before = Run_Globals().stepCounter;
        Run_Frame();
        std::vector<std::string> phases = Phases();
        // Calling back() on an empty vector is undefined, so the test has to end here if nothing
        // was logged.
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.back(), c.last) << c.phase;
        EXPECT_EQ(g_log.back(), "deferred") << c.phase;  // the phase's changes still apply
        EXPECT_EQ(Run_Globals().stepCounter, before) << c.phase;
    }
}

TEST_F(FrameStep, SkipsTimelinesWithoutRunningOnesAndCollisionsAfterAPhysicsStep)
{
    g_changeIn = "no_timeline";
    Run_Frame();
    std::vector<std::string> phases = Phases();
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "timelines"), 0);
    g_log.clear();
    g_changeIn = "physics";
    Run_Frame();
    phases = Phases();
    EXPECT_EQ(std::count(phases.begin(), phases.end(), "collisions"), 0);
    // Ending in scroll shows that collisions were skipped within a complete step, not lost because
    // the step stopped early.
    EXPECT_EQ(phases.back(), "scroll");
}

TEST_F(FrameStep, FreezeEndsTheStepAfterInput)
{
    // Changes one field of the installed doubles; TearDown replaces the whole table, so no
    // separate reset is needed.
    Hooks_Set(Run_FramePhases(), &FramePhases::frozen, [] { return true; }, kTestOwner);
    Run_Frame();
    EXPECT_EQ(Phases(), std::vector<std::string>{"input"});
    EXPECT_EQ(Run_Globals().stepCounter, steps);
}

// draw_enable_drawevent(false) leaves out the draw phase and the present;
// true brings both back.
bool g_presented = false;

// Calls the built-in through the function registry, registering the display functions first if the
// name is not there yet, since registration may already have happened earlier in the process.
void CallDrawEnable(double on)
{
    int32_t index = -1;
    if (!Function_Find("draw_enable_drawevent", &index)) {
        Display_RegisterFunctions();
        // In a helper, a failed ASSERT returns from the helper alone; the calling test carries on.
        ASSERT_TRUE(Function_Find("draw_enable_drawevent", &index));
    }
    TBuiltinFunction f = nullptr;
    Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
    RValue arg = RValue_Real(on), result = RValue_Real(0);
    f(&result, nullptr, nullptr, 1, &arg);
}

TEST_F(FrameStep, DrawEventBuiltinSwitchesTheDrawPhaseAndThePresent)
{
    const TickHooks savedHooks = Run_TickHooks();
    TickHooks tick;
    tick.endFrame = [](bool present) { g_presented = present; };
    Hooks_Install(Run_TickHooks(), tick, kTestOwner);
    Run_SetFrameLimiting(false);
    Run_Globals().running = true;
    for (bool on : {false, true, false}) {
        CallDrawEnable(on ? 1 : 0);
        g_log.clear();
        // Preset to the opposite of the expected value, so the check fails if endFrame is not
        // called at all, even when the expected value is false.
        g_presented = !on;
        Run_Tick();
        const std::vector<std::string> phases = Phases();
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "draw"), on ? 1 : 0) << on;
        EXPECT_EQ(g_presented, on);
    }
    // The switch outlives this test, and the phase order tests expect a draw phase, so it must be
    // left on.
    CallDrawEnable(1);
    Run_Globals().running = false;
    Run_SetFrameLimiting(true);
    Hooks_Install(Run_TickHooks(), savedHooks, kTestOwner);
}

// ---- Room and game commands -------------------------------------------------------
int g_fatalCode = 0;

class RoomCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedError = g_ErrorState;
        g_ErrorState.headless = true;
        g_ErrorState.stop = false;
        // Replaces the exit of the process, so a fatal error would record its code instead of
        // ending the whole test run.
        Hooks_Set(g_FatalExitHooks, &FatalExitHooks::endProcess, [](int code) { g_fatalCode = code; }, "script");
        Room_Init();
        for (int i = 0; i < 3; ++i)
            Room_Add();
        // Room 0 sits in the middle of the order, so its next room is 1 and its previous is 2;
        // room 2 is first and room 1 last. Following the room numbers instead of the order would
        // give different results.
        Room_SetOrder({2, 0, 1});
        Run_SetCurrentRoom(nullptr, 0);
        g_PendingRoomCode = PENDING_NONE;
    }
    void TearDown() override
    {
        Room_FreeAll();
        Run_SetCurrentRoom(nullptr, -1);
        g_PendingRoomCode = PENDING_NONE;
        Hooks_Reset(g_FatalExitHooks);
        g_ErrorState = savedError;
    }
    ErrorState savedError;
};

TEST_F(RoomCommands, SetThePendingCode)
{
    struct Case {
        const char* name;
        int32_t current;
        // A plain function pointer: commands without arguments go in directly, and captureless
        // lambdas supply the room number for the others.
        void (*command)();
        int32_t pending;
        const char* error;
    } cases[] = {
        {"goto_existing", 0, [] { Command_RoomGoto(1); }, 1, ""},
        {"goto_missing", 0, [] { Command_RoomGoto(7); }, PENDING_STOP, "Unexisting room number: 7"},
        {"goto_negative", 0, [] { Command_RoomGoto(-3); }, PENDING_STOP, "Unexisting room number: -3"},
        {"next_in_order", 0, Command_RoomNext, 1, ""},
        {"previous_in_order", 0, Command_RoomPrevious, 2, ""},
        {"next_after_last", 1, Command_RoomNext, PENDING_STOP, "Moving to next room after the last room."},
        {"previous_before_first", 2, Command_RoomPrevious, PENDING_STOP, "Moving to previous room before the first room."},
        {"restart", 1, Command_RoomRestart, 1, ""},
        {"end_game", 0, Command_EndGame, PENDING_END_GAME, ""},
        {"restart_game", 0, Command_RestartGame, PENDING_RESTART_GAME, ""},
    };
    for (const Case& c : cases) {
        g_PendingRoomCode = PENDING_NONE;
        g_ErrorState.lastError.clear();
        // Cleared for each case along with the error text, so that a failing command does not
        // affect the next one.
        g_ErrorState.stop = false;
        Run_SetCurrentRoom(nullptr, c.current);
        c.command();
        EXPECT_EQ(g_PendingRoomCode, c.pending) << c.name;
        // Searches for a part of the message, so surrounding text is allowed. An empty expected
        // text is found in any string, which is why the cases without an error need the exact
        // comparison below.
        EXPECT_NE(g_ErrorState.lastError.find(c.error), std::string::npos) << c.name << ": " << g_ErrorState.lastError;
        if (c.error[0] == 0) {
            EXPECT_EQ(g_ErrorState.lastError, "") << c.name;
        }
    }
}

}  // namespace
