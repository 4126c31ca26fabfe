// The calling thread's stack bounds from pthread_getattr_np (for the process's
// first thread glibc works them out from the stack limit), cached per thread.
#include "core/native_stack.h"

#include <pthread.h>

#include <cstdint>

namespace {

// Lowest usable address of this thread's stack; 0 until read.
thread_local uintptr_t t_stackLow = 0;

// Stacks grow downwards on every target: the bounds that cannot be read
// count as the usual 8 MiB below the first frame that asked.
constexpr uintptr_t kAssumedStack = uintptr_t{8} << 20;

[[gnu::noinline]] uintptr_t ReadStackLow(uintptr_t here)
{
    uintptr_t low = here > kAssumedStack ? here - kAssumedStack : 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0 && base != nullptr && size > 0 &&
            reinterpret_cast<uintptr_t>(base) < here)
            low = reinterpret_cast<uintptr_t>(base);
        pthread_attr_destroy(&attr);
    }
    return low != 0 ? low : 1;
}

}  // namespace

size_t NativeStack_Room()
{
    auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (t_stackLow == 0) [[unlikely]]
        t_stackLow = ReadStackLow(here);
    return here > t_stackLow ? here - t_stackLow : 0;
}
