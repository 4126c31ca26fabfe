// The modal message box through SDL2: one OK button, captioned with the
// game's display name. Core reaches it only through its hook.
#include "platform/sdl2/message_box_sdl.h"

#include <SDL.h>

#include <cstdio>

#include "core/message_box.h"

int MessageBoxSDL_Show(const char* text, const char* caption)
{
    const SDL_MessageBoxButtonData ok = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, MESSAGE_BOX_OK, "OK"};
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = caption != nullptr ? caption : "";
    data.message = text != nullptr ? text : "";
    data.numbuttons = 1;
    data.buttons = &ok;
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        // No desktop to show it on: the message still reaches the user.
        std::fprintf(stderr, "%s\n", data.message);
        return 0;
    }
    return pressed;
}

void MessageBoxSDL_Install()
{
    MessageBox_SetHook(MessageBoxSDL_Show);
}
