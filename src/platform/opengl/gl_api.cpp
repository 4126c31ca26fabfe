// The GL function table, filled from the GL libraries when the first device is made.
#define KINET_GL_OWN_NAMES
#include "platform/opengl/gl_api.h"

#include "core/shared_library.h"

GLFunctions g_GLFunctions;

bool GLFunctions_Load(std::string* error)
{
    static std::string s_error;
    static const bool s_loaded = [] {
#define KINET_GL_SLOT(name) SharedLibrary_Slot(#name, &g_GLFunctions.name),
        return SharedLibrary_OpenAll("libOpenGL.so.0", {KINET_GL_FUNCTIONS(KINET_GL_SLOT)}, &s_error);
#undef KINET_GL_SLOT
    }();
    if (!s_loaded && error != nullptr)
        *error = s_error;
    return s_loaded;
}
