// A service thread that answers the debugger's status while a modal dialog blocks.
#include "debug/debug_modal.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "debug/debug_breakpoints.h"
#include "debug/debug_session.h"

namespace {

constexpr int kServiceSleepMs = 16;

std::thread s_thread;
// "TermMutex": guards the stop flag the thread reads.
std::mutex s_termMutex;
bool s_stop = false;
std::atomic<bool> s_inModal{false};
// Requests held for the main thread; an empty entry stands for a disconnect.
std::vector<std::vector<uint8_t>> s_queued;

void ServiceLoop()
{
    DebugSession& s = Debug_Session();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(s_termMutex);
            if (s_stop)
                return;
        }
        s.link.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(kServiceSleepMs));
    }
}

}  // namespace

bool Debug_InModal() { return s_inModal.load(); }

void DebugModal_Queue(const uint8_t* packet, size_t length)
{
    s_queued.emplace_back(packet, packet + (packet != nullptr ? length : 0));
}

void Debug_BeginModal()
{
    if (!Debug_Session().link.Listening() || s_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(s_termMutex);
        s_stop = false;
    }
    s_inModal = true;
    s_thread = std::thread(ServiceLoop);
}

void Debug_EndModal()
{
    if (!s_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(s_termMutex);
        s_stop = true;
    }
    s_thread.join();
    s_inModal = false;
    std::vector<std::vector<uint8_t>> queued;
    queued.swap(s_queued);
    if (queued.empty())
        return;
    // Back on the main thread: the held requests run with the breakpoints
    // out of the code, as during any service of the link.
    DebugBreakpoints_Serve([&queued] {
        for (const std::vector<uint8_t>& packet : queued) {
            if (packet.empty())
                Debug_OnDisconnect();
            else
                ProcessDebugPacket(packet.data(), packet.size());
        }
    });
}
