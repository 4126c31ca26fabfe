// Settings of the GL libraries taken from the environment, made before the
// libraries are loaded.
#include <cstdlib>

#include "platform/opengl/gl_context.h"

void GLContext_PrepareDriver() { setenv("LP_NUM_THREADS", "0", 0); }
