// Off-screen GL contexts through EGL: no window and no display server. The
// device draws into framebuffer objects only, so the context needs no
// surface where the display allows that, else a 1 x 1 pbuffer.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <string>

#include "core/shared_library.h"
#include "platform/opengl/gl_context.h"

namespace {

// EGL is opened when the first off-screen context is made: a run that never
// draws never loads it nor the GL libraries behind it.
#define KINET_EGL_FUNCTIONS(X) \
    X(eglBindAPI) \
    X(eglChooseConfig) \
    X(eglCreateContext) \
    X(eglCreatePbufferSurface) \
    X(eglDestroyContext) \
    X(eglDestroySurface) \
    X(eglGetDisplay) \
    X(eglGetProcAddress) \
    X(eglInitialize) \
    X(eglMakeCurrent) \
    X(eglQueryString) \
    X(eglTerminate)

// Each member takes its type from the EGL header's own prototype through decltype, so pointer and
// declaration cannot drift apart. The same name list also drives the loader, so a function added
// to the list gets both its member and its slot.
struct EGLFunctions {
#define KINET_EGL_MEMBER(name) decltype(&::name) name = nullptr;
    KINET_EGL_FUNCTIONS(KINET_EGL_MEMBER)
#undef KINET_EGL_MEMBER
};
// Null pointers until LoadEGL has succeeded. The rest of the code calls EGL through this table
// only, so LoadEGL must come first.
EGLFunctions s_egl;

// Loads EGL and fills the table once; false with the reason in `why`.
bool LoadEGL(std::string* why)
{
    // Set only after a full load, so a failed attempt is tried afresh on the next call.
    static bool s_loaded = false;
    if (s_loaded)
        return true;
    // Filled locally first: when the library or one of its names is not found, s_egl keeps its old
    // contents instead of a half-filled table.
    EGLFunctions table;
#define KINET_EGL_SLOT(name) SharedLibrary_Slot(#name, &table.name),
    if (!SharedLibrary_OpenAll("libEGL.so.1", {KINET_EGL_FUNCTIONS(KINET_EGL_SLOT)}, why))
        return false;
#undef KINET_EGL_SLOT
    s_egl = table;
    s_loaded = true;
    return true;
}


// Matches a whole word in a space-separated list, as one extension's name can begin another's.
// Looking for "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the first hit is followed by
// '_' and is passed over, the second ends the string and counts. A null list, which eglQueryString
// gives on failure, holds nothing.
bool HasExtension(const char* list, const char* name)
{
    if (list == nullptr)
        return false;
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p != nullptr; p = std::strstr(p + n, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

// Owns an initialised display with the context and surface made on it. The creator sets `display`
// and then calls Start, which fills in the other two; whatever exists by then is ended by the
// destructor, also after a failed Start.
class EGLOffscreenContext : public IGLContext {
public:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    ~EGLOffscreenContext() override
    {
        if (display == EGL_NO_DISPLAY)
            return;
        // Unbound first, because EGL puts off destroying a context or surface that is still
        // current. The display is ended last, since both destroy calls need it initialised.
        s_egl.eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE)
            s_egl.eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT)
            s_egl.eglDestroyContext(display, context);
        s_egl.eglTerminate(display);
    }
    void MakeCurrent() override { s_egl.eglMakeCurrent(display, surface, surface, context); }
    bool HasWindow() const override { return false; }
    void DrawableSize(int* width, int* height) const override { *width = *height = 0; }
    void Swap() override {}
    void SetSwapInterval(int) override {}

    // A 3.3 core context on an initialised display; false leaves the display
    // for the destructor to end.
    bool Start(std::string* why)
    {
        // Must precede eglCreateContext, which makes a context for the API bound at that time;
        // EGL's default is OpenGL ES.
        if (s_egl.eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
            *why = "no desktop OpenGL";
            return false;
        }
        // The sizes are minimums, not exact values. Pbuffer support is asked for even where no
        // surface turns out to be needed, so that one configuration serves both cases below.
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                           EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // EGL reports success also when nothing matches, so the count has to be checked as well.
        if (s_egl.eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
            *why = "no 32-bit OpenGL configuration";
            return false;
        }
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context = s_egl.eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
        if (context == EGL_NO_CONTEXT) {
            *why = "no OpenGL 3.3 core context";
            return false;
        }
        // With the extension `surface` stays EGL_NO_SURFACE and the context is made current
        // without one. Otherwise eglMakeCurrent wants a real surface, and the smallest will do.
        if (!HasExtension(s_egl.eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
            const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = s_egl.eglCreatePbufferSurface(display, config, pbufferAttributes);
            if (surface == EGL_NO_SURFACE) {
                *why = "no pbuffer surface";
                return false;
            }
        }
        if (s_egl.eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
            *why = "the context cannot be made current";
            return false;
        }
        return true;
    }
};

// Candidate displays in order of preference: the surfaceless platform, the
// first rendering device, then whatever the default display is.
EGLDisplay OpenDisplay(int candidate)
{
    // Asked without a display, EGL lists its client extensions, those that concern finding
    // displays. Where it cannot, the answer is null and the first two candidates drop out.
    const char* client = s_egl.eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // A non-null pointer does not prove support, as eglGetProcAddress may return one for a
    // function that is not available. The extension list is therefore checked too.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(s_egl.eglGetProcAddress("eglGetPlatformDisplayEXT"));
    switch (candidate) {
    case 0:
        if (getPlatformDisplay == nullptr || !HasExtension(client, "EGL_MESA_platform_surfaceless"))
            return EGL_NO_DISPLAY;
        return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    case 1: {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(s_egl.eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT device = nullptr;
        EGLint count = 0;
        // The order matters: the device query runs only once its pointer and the extension are
        // known to be there. It asks for one device at most, so `count` ends as 0 or 1.
        if (getPlatformDisplay == nullptr || queryDevices == nullptr || !HasExtension(client, "EGL_EXT_platform_device") ||
            queryDevices(1, &device, &count) != EGL_TRUE || count < 1)
            return EGL_NO_DISPLAY;
        return getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    }
    default:
        return s_egl.eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
}

}  // namespace

std::unique_ptr<IGLContext> GLContext_CreateOffscreen(std::string* error)
{
    // Holds the latest reason recorded. A candidate without a display leaves it alone, so if the
    // first display fails to initialise and the other two do not exist, the caller reads about the
    // initialisation.
    std::string why = "no EGL display";
    if (!LoadEGL(&why)) {
        if (error != nullptr)
            *error = why;
        return nullptr;
    }
    for (int candidate = 0; candidate < 3; ++candidate) {
        EGLDisplay display = OpenDisplay(candidate);
        if (display == EGL_NO_DISPLAY)
            continue;
        EGLint major = 0, minor = 0;
        if (s_egl.eglInitialize(display, &major, &minor) != EGL_TRUE) {
            why = "the EGL display cannot be initialised";
            continue;
        }
        // From here the object owns the display: when Start fails, `c` goes out of scope and ends
        // it before the next candidate is tried.
        auto c = std::make_unique<EGLOffscreenContext>();
        c->display = display;
        if (c->Start(&why))
            return c;
    }
    if (error != nullptr)
        *error = why;
    return nullptr;
}
