// The desktop clipboard through SDL.
#include "platform/sdl2/clipboard_sdl.h"

#include "platform/sdl2/sdl_api.h"

namespace {
// Each function here asks this first, so clipboard calls made before the window starts do nothing
// or report no text.
bool VideoStarted() { return Sdl_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool ClipboardSDL_HasText() { return VideoStarted() && Sdl_Api().HasClipboardText() == SDL_TRUE; }

bool ClipboardSDL_GetText(std::string* text)
{
    if (!ClipboardSDL_HasText())
        return false;
    char* got = Sdl_Api().GetClipboardText();
    if (got == nullptr)
        return false;
    *text = got;
    // SDL allocated the string, so SDL's own free must release it, after the copy is made.
    Sdl_Api().free(got);
    return true;
}

void ClipboardSDL_SetText(const char* text)
{
    if (VideoStarted())
        Sdl_Api().SetClipboardText(text != nullptr ? text : "");
}
