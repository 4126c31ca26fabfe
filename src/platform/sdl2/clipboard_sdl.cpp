#include "platform/sdl2/clipboard_sdl.h"

#include <SDL.h>

namespace {
bool VideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool ClipboardSDL_HasText() { return VideoStarted() && SDL_HasClipboardText() == SDL_TRUE; }

bool ClipboardSDL_GetText(std::string* text)
{
    if (!ClipboardSDL_HasText())
        return false;
    char* got = SDL_GetClipboardText();
    if (got == nullptr)
        return false;
    *text = got;
    SDL_free(got);
    return true;
}

void ClipboardSDL_SetText(const char* text)
{
    if (VideoStarted())
        SDL_SetClipboardText(text != nullptr ? text : "");
}
