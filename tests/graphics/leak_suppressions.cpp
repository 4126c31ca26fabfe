// The OpenGL driver's process-lifetime allocations are not this program's
// leaks: its modules are pinned and their allocations suppressed.
#include "platform/opengl/gl_leak_suppressions.h"

extern "C" const char* __lsan_default_suppressions()
{
    return GL_LeakSuppressions();
}

namespace {
struct PinDriver {
    PinDriver() { GL_PinDriverModules(); }
} s_pin;
}  // namespace
