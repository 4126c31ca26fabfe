// The OpenGL driver (Mesa), X11 and SDL keep allocations for the life of the
// process; the texture tests that open a context must not report them as
// this program's leaks. The driver modules are pinned so the checker can name
// them.
#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglapi.so\nleak:_dri.so\nleak:libLLVM\nleak:libGLX_mesa\nleak:libEGL_mesa\nleak:libgallium\n"
           "leak:libX11.so\nleak:libdrm\nleak:libSDL2\nleak:libdbus\n";
}

namespace {
struct PinDriver {
    PinDriver()
    {
        const char* modules[] = {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "libglapi.so.0",
                                 "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
        for (const char* m : modules)
            dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    }
} s_pin;
}  // namespace
