// Null device: start-up goes on without one.
#include "platform/null/window_null.h"

bool GraphicsNull_Start() { return true; }
