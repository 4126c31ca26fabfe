// The pixel tests of this binary open an OpenGL context: the driver's
// process-lifetime allocations are suppressed as in the renderer's tests.
#include "graphics/leak_suppressions.cpp"
