// The game thread's stack: scripts that recurse through built-ins (a
// callback that calls forEach, a comparator that sorts) nest interpreter runs
// as deep as the native stack allows, and ten thousand levels must fit. The
// stack follows the process's stack limit (ulimit -s) as the first thread's
// does, scaled: 8 MiB gives 64 MiB. Only the pages a run touches take
// memory. Sanitized builds use several times the stack per frame.
#include "run/game_thread.h"

#include <cstddef>

#include "platform/posix/large_stack_posix.h"
#include "run/entry.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackTimes = 128;
#else
constexpr size_t kStackTimes = 8;
#endif
constexpr size_t kMostStack = size_t{1} << 30;

}  // namespace

int Run_GameThreadMain(int argc, char** argv)
{
    return LargeStack_Run(Kinet_Main, argc, argv, LargeStack_Scaled(kStackTimes, kMostStack));
}
