// The pixel tests of this binary open an OpenGL context: the driver's
// process-lifetime allocations are suppressed as in the renderer's tests.
#include "graphics/leak_suppressions.cpp"

// The leak checker's walk of the thread-local blocks of the driver libraries
// this program opens crashes its tracer at exit in some test orders (the
// tests themselves pass); thread-local blocks are left out of its roots.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
