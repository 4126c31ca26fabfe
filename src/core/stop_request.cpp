// The lock-free flag a signal handler sets to ask the run to end.
#include "core/stop_request.h"

#include <atomic>

namespace {
std::atomic<bool> s_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is written from a signal handler");
}  // namespace

void StopRequest_Set() { s_requested.store(true, std::memory_order_relaxed); }
bool StopRequest_Pending() { return s_requested.load(std::memory_order_relaxed); }
void StopRequest_Clear() { s_requested.store(false, std::memory_order_relaxed); }
