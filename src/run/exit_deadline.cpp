// The watch over the way out: a thread of its own waits for the deadline and
// ends the process unless the bound was lifted first. It takes no lock a
// stuck thread may hold (see Process_WriteOutWithoutWaiting).
#include "run/exit_deadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/process_end.h"
#include "platform/posix/signals_posix.h"

namespace {

struct Watch {
    std::mutex lock;
    std::condition_variable lifted;
    unsigned armings = 0;  // each arming and lifting changes it
    int exitCode = 0;
};
// Never destroyed: the watching thread may still wait on it during the
// static teardown it bounds.
Watch& s_watch = *new Watch();

int DeadlineSeconds()
{
    const char* text = std::getenv(kExitDeadlineTestVariable);
    int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : kExitDeadlineSeconds;
}

void WaitThenEnd(unsigned arming, int seconds)
{
    std::unique_lock<std::mutex> guard(s_watch.lock);
    if (s_watch.lifted.wait_for(guard, std::chrono::seconds(seconds), [arming] { return s_watch.armings != arming; }))
        return;
    int code = s_watch.exitCode;
    guard.unlock();
    char text[96];
    std::snprintf(text, sizeof text, "The program did not end within %d seconds of the game's end: it ends now.\n", seconds);
    Process_WriteOutWithoutWaiting(text);
    Signals_EndByStopSignal();
    std::_Exit(code);
}

}  // namespace

void ExitDeadline_Arm(int exitCode)
{
    unsigned arming;
    {
        std::lock_guard<std::mutex> guard(s_watch.lock);
        arming = ++s_watch.armings;
        s_watch.exitCode = exitCode;
    }
    try {
        std::thread(WaitThenEnd, arming, DeadlineSeconds()).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the way out goes unwatched.
    }
}

void ExitDeadline_Disarm()
{
    {
        std::lock_guard<std::mutex> guard(s_watch.lock);
        ++s_watch.armings;
    }
    s_watch.lifted.notify_all();
}
