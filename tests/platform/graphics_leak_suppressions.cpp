// The translator's tests link programs on an OpenGL context: the driver's
// process-lifetime allocations are suppressed as in the renderer's tests.
#include "graphics/leak_suppressions.cpp"
