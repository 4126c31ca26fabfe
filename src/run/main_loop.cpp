// Run_Tick: waits to the frame deadline, counts fps, runs one frame and acts
// on the pending room code.
#include "run/main_loop.h"

#include "core/clock.h"
#include "graphics/debug_overlay.h"
#include "graphics/display.h"
#include "base/async_queue.h"
#include "base/chained_game.h"
#include "base/profiler.h"
#include "run/frame_step.h"
#include "base/game_header.h"
#include "base/game_timing.h"
#include "base/run_log.h"
#include "run/startup.h"
#include "run/transitions.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {
TickHooks& s_hooks = Run_TickHooks();
int64_t s_frameStart = 0;
int64_t s_secondStart = 0;
int32_t s_frameCounter = 0;
int32_t s_fps = 0;
int64_t s_deltaTime = 0;
bool s_frameLimiting = true;
}  // namespace

int32_t Run_GetFps() { return s_fps; }
double Run_GetFpsReal() { return Run_Globals().fpsReal; }
int64_t Run_GetDeltaTime() { return s_deltaTime; }
void Run_SetDeltaTime(int64_t delta) { s_deltaTime = delta; }
void Run_SetFrameLimiting(bool on) { s_frameLimiting = on; }

int64_t Run_FrameWait(int32_t targetSpeed, int64_t elapsed)
{
    if (targetSpeed <= 0)
        targetSpeed = 1;
    double wait = 1000000.0 / targetSpeed - static_cast<double>(elapsed);
    if (wait < 0)
        wait = 0;
    if (wait >= 1000000.0)
        return 1000000;
    return static_cast<int64_t>(wait);
}

int32_t Run_TargetSpeed()
{
    if (Game_UsesGameSpeed()) {
        double fps = Game_Timing().GetTargetFps();
        return fps > 0 ? static_cast<int32_t>(fps) : 60;
    }
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return 60;
    if (room->speed <= 0)
        room->speed = 1;
    return room->speed;
}

void Run_EnterMainLoop()
{
    s_frameStart = Timing_Time();
    s_secondStart = s_frameStart;
    s_fps = 0;
    Run_Globals().fpsReal = 0;
    s_frameCounter = 0;
    PumpMessages();
    Log_Debug("**********************************.\n");
    Log_Debug("Entering main loop.\n");
    Log_Debug("**********************************.\n");
    Run_ResetStepClock();
}

int32_t Run_Tick()
{
    RunGlobals& run = Run_Globals();
    Profiler& profiler = Profiler_Get();
    profiler.BeginFrame();
    int64_t tick = Timing_Time();
    if (tick < s_frameStart)
        s_frameStart = tick;
    bool gameSpeed = Game_UsesGameSpeed();
    if (gameSpeed)
        Game_Timing().Update();
    int32_t speed = Run_TargetSpeed();
    // Game-speed timing with no target rate runs flat out.
    int64_t wait = gameSpeed && Game_Timing().GetTargetFps() <= 0 ? 0 : Run_FrameWait(speed, tick - s_frameStart);
    // Nothing to pace while paused: wait for the debugger instead.
    bool debuggerWaited = run.paused && s_hooks.debugPausedWait(wait);
    if (!debuggerWaited && s_frameLimiting && !run.debuggerPacingOff) {
        // Alternate sync presents on the vertical blank; this wait still
        // keeps the frames at the game's speed.
        OverlayScope marker(kOverlayTimingWait, "TimingWait");
        ProfileScope scope(PROFILE_ROOM_SPEED_SYNC);
        Timing_Wait(wait);
    }
    if (!run.running) {
        profiler.EndFrame();
        return 60;
    }
    s_frameStart = Timing_Time();
    if (s_frameStart < s_secondStart)
        s_secondStart = s_frameStart;
    if (s_frameStart / 1000000 > s_secondStart / 1000000) {
        s_fps = s_frameCounter;
        s_frameCounter = 0;
        s_secondStart = s_frameStart;
    }
    ++s_frameCounter;
    {
        ProfileScope scope(PROFILE_SOUND_TICK);
        s_hooks.soundTick();
    }
    if (!run.paused) {
        s_hooks.beginFrame();
        bool stepProfiled = g_ProfilerActive;
        if (stepProfiled)
            profiler.BeginStep();
        Run_Frame();
        if (stepProfiled && g_ProfilerActive)
            profiler.EndStep();
        s_hooks.drawVirtualButtons();
        s_hooks.endFrame(GR_Display().drawEventEnabled && g_PendingRoomCode < 0);
        profiler.EndFrame();
        // The overlay's timing of the frame (its markers plus the present).
        run.fpsReal = DebugOverlay_Fps();
        if (Run_ChainedGame().requested)
            g_PendingRoomCode = PENDING_STOP;
        int32_t code = g_PendingRoomCode;
        if (code == PENDING_STOP || code == PENDING_END_GAME) {
            run.running = false;
            return 60;
        }
        if (code == PENDING_RESTART_GAME) {
            // requests of the ended game must not report into the new one
            Async_StopProducers();
            EndGame();
            s_hooks.gameRestarting();
            StartGame();
        } else if (code >= 0) {
            SwitchRoom(code);
        } else if (code != PENDING_NONE) {
            // No writer sets another code; a stray one must not reach a room switch.
            g_PendingRoomCode = PENDING_NONE;
        }
    }
    // A paused frame ends here (a no-op when it already ended).
    profiler.EndFrame();
    s_hooks.debugTick();
    return Run_TargetSpeed();
}
