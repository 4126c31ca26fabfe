// The SDL function table, filled when SDL is first needed.
#include "platform/sdl2/sdl_api.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

#include "core/process_end.h"
#include "core/shared_library.h"

namespace {

constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";
SdlApi s_api{};
// Set once the table is filled; SDL is loaded at most once.
std::atomic<bool> s_sdlLoaded{false};

bool LoadSdl()
{
    SdlApi api{};
    std::string error;
#define KINET_SDL_SLOT(name) SharedLibrary_Slot("SDL_" #name, &api.name),
    if (!SharedLibrary_OpenAll(kSdlLibrary, {KINET_SDL_FUNCTIONS(KINET_SDL_SLOT)}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
#undef KINET_SDL_SLOT
    s_api = api;
    s_sdlLoaded = true;
    return true;
}

}  // namespace

bool Sdl_Load()
{
    static const bool s_loaded = LoadSdl();
    return s_loaded;
}

const SdlApi& Sdl_Api()
{
    if (!Sdl_Load()) {
        std::fprintf(stderr, "Unable to load %s: no window, input or controller without it\n", kSdlLibrary);
        Process_EndNow(1);
    }
    return s_api;
}

uint32_t Sdl_WasInit(uint32_t flags)
{
    // A program that links SDL itself may have started it already. That is
    // asked of the symbols already loaded, once: asking the loader for the
    // library by name opens its file each time, and this runs every frame.
    static const bool s_linked = dlsym(RTLD_DEFAULT, "SDL_WasInit") != nullptr;
    if (!s_sdlLoaded && !s_linked)
        return 0;
    return Sdl_Api().WasInit(flags);
}

const char* Sdl_LibraryFile() { return kSdlLibrary; }
