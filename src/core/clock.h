// The process-wide microsecond clock, frame-pacing sleep and CTimingSource,
// which turns successive frames into a frame time and a frames-per-second
// figure, from real time or as an exact fixed step.
#pragma once

#include <cstdint>

/// Starts the clock; early initialisation calls it before any other use.
void Timing_Init();
/// Microseconds since Timing_Init (callable from any thread).
int64_t Timing_Time();
/// The clock's start value, which the randomize built-in mixes into its seed.
int64_t Timing_StartValue();

/// Milliseconds of each wait left to the spin ("-sleepmargin", "SleepMargin"
/// of options.ini); values of 0 or below become 0. Default 10.
void Timing_SetSleepMargin(int32_t milliseconds);
int32_t Timing_GetSleepMargin();

/// What a sleep of `microseconds` does: the wait after the three-second cap
/// (*waitOut) and the milliseconds of it spent in the coarse wait (result).
int64_t Timing_SleepPlan(int64_t microseconds, int32_t marginMs, int64_t* waitOut);
/// Waits until `microseconds` (at most three seconds) have passed, pumping
/// window messages meanwhile; returns the clock value at return (0 for a
/// wait of 0 or below). Main thread only.
int64_t Timing_Sleep(int64_t microseconds);
/// The main loop's frame wait: Timing_Sleep.
void Timing_Wait(int64_t microseconds);

/// The window layer's message pump, which it installs; the null row has no
/// window and pumps nothing.
struct MessagePumpHooks {
    static constexpr const char* kName = "message pump";
    void (*pump)() = [] {};
};
extern MessagePumpHooks g_MessagePumpHooks;
/// Removes and dispatches the window messages of the thread.
void PumpMessages();

class CTimingSource {
public:
    /// Clears the times; with a target rate the next step starts now,
    /// otherwise from the clock's start.
    void Reset();
    /// Advances one frame: by exactly 1 / target fps with a target, else to
    /// the current time.
    void Update();
    /// Stores the target (0 or below: real time) and resets.
    void SetTargetFps(double fps);
    /// The target, else 1,000,000 / delta, else 30.
    double GetFps() const;

    int64_t GetAccumulated() const { return m_accumulated; }
    int64_t GetLast() const { return m_last; }
    int64_t GetDelta() const { return m_delta; }
    double GetTargetFps() const { return m_targetFps; }
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }

private:
    int64_t m_accumulated = 0;
    int64_t m_last = 0;
    bool m_paused = false;
    double m_targetFps = 0.0;
    int64_t m_delta = 0;
};
