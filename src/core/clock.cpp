// Monotonic microsecond clock and the frame-pacing sleep: a coarse
// clock_nanosleep that leaves the sleep margin to a spin pumping messages.
#include "core/clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace {

// Microseconds, the unit of the wait that Timing_SleepPlan limits with it.
constexpr int64_t SLEEP_CAP = 3000000;  // three seconds

int64_t s_startNs = 0;
// Kept in raw nanoseconds and handed out unscaled, whereas Timing_Time gives microseconds since
// the start.
int64_t s_startCopy = 0;
std::atomic<int32_t> s_sleepMargin{10};

int64_t MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepMilliseconds(int64_t ms)
{
    // An absolute deadline survives interruptions by signals.
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    // The remainder can push the nanoseconds past a full second, which clock_nanosleep rejects, so
    // the excess is carried: 999,000,000 plus 5 ms becomes one second and 4,000,000 ns.
    int64_t ns = deadline.tv_nsec + (ms % 1000) * 1000000;
    deadline.tv_sec += static_cast<time_t>(ms / 1000 + ns / 1000000000);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

}  // namespace

void Timing_Init()
{
    s_startNs = MonotonicNs();
    s_startCopy = s_startNs;
}

int64_t Timing_Time()
{
    return (MonotonicNs() - s_startNs) / 1000;
}

int64_t Timing_StartValue()
{
    return s_startCopy;
}

void Timing_SetSleepMargin(int32_t milliseconds)
{
    s_sleepMargin = milliseconds > 0 ? milliseconds : 0;
}

int32_t Timing_GetSleepMargin()
{
    return s_sleepMargin;
}

int64_t Timing_SleepPlan(int64_t microseconds, int32_t marginMs, int64_t* waitOut)
{
    if (microseconds <= 0) {
        *waitOut = 0;
        return 0;
    }
    int64_t t = microseconds < SLEEP_CAP ? microseconds : SLEEP_CAP;
    *waitOut = t;
    // A wait of 16,667 with a margin of 10 leaves 6,667, so 6 ms are slept and the spin covers the
    // rest; a wait shorter than the margin goes negative and is all spin.
    int64_t ms = (t - static_cast<int64_t>(marginMs) * 1000) / 1000;
    return ms > 0 ? ms : 0;
}

int64_t Timing_Sleep(int64_t microseconds)
{
    int64_t t;
    int64_t coarseMs = Timing_SleepPlan(microseconds, s_sleepMargin, &t);
    if (t == 0)
        return 0;
    int64_t start = Timing_Time();
    if (coarseMs != 0)
        SleepMilliseconds(coarseMs);
    int64_t now;
    for (;;) {
        PumpMessages();
        now = Timing_Time();
        // The pump runs at least once even if the coarse sleep overshot. A clock behind the start
        // value, as when Timing_Init runs again meanwhile, ends the wait.
        if (now < start || now >= start + t)
            break;
        std::this_thread::yield();
    }
    return now;
}

void Timing_Wait(int64_t microseconds)
{
    Timing_Sleep(microseconds);
}

MessagePumpHooks g_MessagePumpHooks;

void PumpMessages()
{
    g_MessagePumpHooks.pump();
}

void CTimingSource::Reset()
{
    m_accumulated = 0;
    m_delta = 0;
    m_paused = false;
    m_last = m_targetFps > 0.0 ? Timing_Time() : 0;
}

void CTimingSource::SetTargetFps(double fps)
{
    m_targetFps = fps;
    Reset();
}

void CTimingSource::Update()
{
    int64_t now;
    if (m_targetFps > 0.0)
        now = m_last + static_cast<int64_t>((1.0 / m_targetFps) * 1000000.0);
    else
        now = Timing_Time();
    m_delta = now - m_last;
    if (!m_paused)
        m_accumulated += m_delta;
    // Moves on even while paused, so the paused time is not added in one jump on resuming.
    m_last = now;
}

double CTimingSource::GetFps() const
{
    if (m_targetFps > 0.0)
        return m_targetFps;
    // Two updates within one microsecond give a delta of 0, which must not be divided by.
    if (m_delta > 0)
        return 1000000.0 / static_cast<double>(m_delta);
    return 30.0;
}
