// Run_Frame: the phase order of one step. Each phase is followed by the
// deferred changes, and a pending room change ends the step there.
#include "run/frame_step.h"

#include "core/clock.h"
#include "graphics/debug_overlay.h"
#include "graphics/display.h"
#include "base/async_queue.h"
#include "base/profiler.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "world/room_state.h"

namespace {
// Runs one game step as a fixed series of calls through the shared table of phase functions, which
// other modules fill in. Run_Frame measures the elapsed time, collects garbage, applies a queued
// load and reads input, then hands over to RunUpdatePhases. Drawing, background scrolling and the
// step counter follow when that returns true. Run_ResetStepClock has to run before the first step,
// because the stored time starts at 0 and the first delta would otherwise be the whole clock
// value.
FramePhases& s_phases = Run_FramePhases();
int64_t s_lastStep = 0;

// A phase timed under its profiler marker.
template <typename F, typename... A>
void Timed(ProfilePhase phase, F f, A... args)
{
    ProfileScope scope(phase);
    f(args...);
}

// Deferred changes, then whether the step must stop for a room change.
bool Settle()
{
    Run_ProcessDeferred();
    // Read after the deferred changes have run, so a room change that they request stops the step
    // as well.
    return g_PendingRoomCode != PENDING_NONE;
}

// The update phases of a step; false when the step stops there (frozen
// game or a pending room change).
bool RunUpdatePhases()
{
    OverlayScope marker(kOverlayUpdate, "Update");
    if (s_phases.frozen())
        return false;
    // updateInstances fills both flags: anyTimeline decides whether the timeline phase runs at
    // all, and anyPath is passed on to handleMotion.
    bool anyTimeline = false, anyPath = false;
    s_phases.updateInstances(&anyTimeline, &anyPath);
    s_phases.animateLayers();
    // The same function runs three times in a step: with 1 here, with 0 after the mouse phase and
    // with 2 after the collisions.
    Timed(PROFILE_HANDLE_STEP, s_phases.handleStep, 1);
    if (Settle())
        return false;
    s_phases.networkTick();
    s_phases.steamTick();
    if (Settle())
        return false;
    if (anyTimeline) {
        s_phases.handleTimelines();
        if (Settle())
            return false;
    }
    Timed(PROFILE_HANDLE_ALARM, s_phases.handleAlarms);
    if (Settle())
        return false;
    s_phases.handleKeyboard();
    if (Settle())
        return false;
    s_phases.handleJoystick();
    if (Settle())
        return false;
    Timed(PROFILE_HANDLE_MOUSE, s_phases.handleMouse);
    if (Settle())
        return false;
    Timed(PROFILE_HANDLE_STEP, s_phases.handleStep, 0);
    if (Settle())
        return false;
    bool physicsStepped = false;
    {
        ProfileScope scope(PROFILE_HANDLE_INSTANCE_MOVEMENT);
        // A true result means that physics moved the instances, and the separate collision phase
        // below is then left out.
        physicsStepped = s_phases.handleMotion(anyPath);
    }
    if (Settle())
        return false;
    Timed(PROFILE_HANDLE_OTHER, s_phases.handleOutside);
    if (Settle())
        return false;
    HandleAsyncQueue();
    if (Settle())
        return false;
    if (!physicsStepped) {
        Timed(PROFILE_HANDLE_COLLISION, s_phases.handleCollisions);
        if (Settle())
            return false;
    }
    Timed(PROFILE_HANDLE_STEP, s_phases.handleStep, 2);
    if (Settle())
        return false;
    // No Settle follows these last two phases, so drawing still goes ahead; what they defer waits
    // for the next Run_ProcessDeferred in Run_Frame.
    Timed(PROFILE_PARTICLE_UPDATE_ALL, s_phases.updateParticles);
    s_phases.removeMarked();
    return true;
}
}  // namespace


void Run_ResetStepClock() { s_lastStep = Timing_Time(); }

void Run_ProcessDeferred() { Timed(PROFILE_UPDATE_ACTIVE_LISTS, s_phases.processDeferred); }

void Run_Frame()
{
    int64_t now = Timing_Time();
    Run_SetDeltaTime(now - s_lastStep);
    // Stored before any early return, so a step that is cut short still counts as the last one and
    // the next delta covers one step only.
    s_lastStep = now;
    {
        OverlayScope marker(kOverlayGarbage, "Garbage Collector");
        s_phases.collectGarbage();
    }
    s_phases.applyQueuedLoad();
    {
        OverlayScope marker(kOverlayInput, "IO&Quova");
        s_phases.inputUpdate();
        s_phases.platformTick();
    }
    if (!RunUpdatePhases())
        return;
    if (GR_Display().drawEventEnabled) {
        OverlayScope marker(kOverlayDraw, "Draw");
        {
            ProfileScope scope(PROFILE_DRAW_ROOM);
            s_phases.drawRoom();
        }
        Run_ProcessDeferred();
    }
    {
        OverlayScope marker(kOverlayScroll, "Scroll");
        s_phases.scrollBackgrounds();
    }
    Run_ProcessDeferred();
    Run_Globals().stepCounter += 1;
}
