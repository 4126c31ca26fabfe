#define KINET_GL_OWN_NAMES
#include "platform/opengl/gl_api.h"

#include "core/shared_library.h"

GLFunctions g_GLFunctions;

bool GLFunctions_Load(std::string* error)
{
    static std::string s_error;
    static const bool s_loaded = [] {
        constexpr const char* kLibrary = "libOpenGL.so.0";
        void* library = SharedLibrary_Open(kLibrary);
        if (library == nullptr) {
            s_error = std::string("Unable to load ") + kLibrary;
            return false;
        }
#define KINET_GL_BIND(name)                                         \
    if (!SharedLibrary_Bind(library, #name, &g_GLFunctions.name)) { \
        s_error = std::string(kLibrary) + " has no " #name;         \
        return false;                                               \
    }
        KINET_GL_FUNCTIONS(KINET_GL_BIND)
#undef KINET_GL_BIND
        return true;
    }();
    if (!s_loaded && error != nullptr)
        *error = s_error;
    return s_loaded;
}
