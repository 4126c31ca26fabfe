#include "platform/sdl2/sdl_api.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/shared_library.h"

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
std::atomic<bool> s_sdlLoaded{false};

SdlApi LoadSdl()
{
    SdlApi api{};
    void* library = SharedLibrary_Open(kSdlLibrary);
    if (library == nullptr) {
        std::fprintf(stderr, "Unable to load %s: %s\n", kSdlLibrary, "no window, input or controller without it");
        std::exit(1);
    }
#define KINET_SDL_BIND(name)                                                               \
    if (!SharedLibrary_Bind(library, "SDL_" #name, &api.name)) {                           \
        std::fprintf(stderr, "Unable to load %s: it has no SDL_" #name "\n", kSdlLibrary); \
        std::exit(1);                                                                      \
    }
    KINET_SDL_FUNCTIONS(KINET_SDL_BIND)
#undef KINET_SDL_BIND
    s_sdlLoaded = true;
    return api;
}

}  // namespace

const SdlApi& Sdl_Api()
{
    static const SdlApi s_api = LoadSdl();
    return s_api;
}

uint32_t Sdl_WasInit(uint32_t flags)
{
    if (!s_sdlLoaded) {
        // A program that links SDL itself may have started it already.
        void* present = dlopen(kSdlLibrary, RTLD_NOW | RTLD_NOLOAD);
        if (present == nullptr)
            return 0;
        dlclose(present);
    }
    return Sdl_Api().WasInit(flags);
}
