// The OpenGL driver (Mesa), X11 and D-Bus keep allocations for the life of
// the process and unload parts of themselves at exit; a leak-checked build
// must not report those as this program's. Pinning the driver modules lets
// the leak checker name them, so the suppressions below match.
#pragma once

#include <dlfcn.h>

inline const char* GL_LeakSuppressions()
{
    return "leak:libglapi.so\nleak:_dri.so\nleak:libLLVM\nleak:libGLX_mesa\nleak:libEGL_mesa\nleak:libgallium\n"
           "leak:libX11.so\nleak:libdrm\nleak:libSDL2\nleak:libdbus\n"
           // the dynamic loader's own records of the libraries it opened
           "leak:_dl_map_object_deps\nleak:add_to_global_resize\n";
}

inline void GL_PinDriverModules()
{
    const char* modules[] = {"libGLX_mesa.so.0", "libEGL_mesa.so.0", "libglapi.so.0",
                             "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* m : modules)
        dlopen(m, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
