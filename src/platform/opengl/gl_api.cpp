#define KINET_GL_OWN_NAMES
#include "platform/opengl/gl_api.h"

#include "core/shared_library.h"

GLFunctions g_GLFunctions;

bool GLFunctions_Load(std::string* error)
{
    static bool s_loaded = false;
    static std::string s_error;
    if (s_loaded || !s_error.empty()) {
        if (!s_loaded && error != nullptr)
            *error = s_error;
        return s_loaded;
    }
    constexpr const char* kLibrary = "libOpenGL.so.0";
    void* library = SharedLibrary_Open(kLibrary);
    GLFunctions table;
    const char* missing = nullptr;
#define KINET_GL_BIND(name)                                                 \
    if (missing == nullptr && !SharedLibrary_Bind(library, #name, &table.name)) \
        missing = #name;
    KINET_GL_FUNCTIONS(KINET_GL_BIND)
#undef KINET_GL_BIND
    if (library == nullptr)
        s_error = std::string("Unable to load ") + kLibrary;
    else if (missing != nullptr)
        s_error = std::string(kLibrary) + " has no " + missing;
    if (!s_error.empty()) {
        if (error != nullptr)
            *error = s_error;
        return false;
    }
    g_GLFunctions = table;
    s_loaded = true;
    return true;
}
