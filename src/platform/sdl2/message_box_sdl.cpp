// The modal message box through SDL2: one OK button, captioned with the
// game's display name. Core reaches it only through its hooks.
#include "platform/sdl2/message_box_sdl.h"

#include "platform/sdl2/sdl_api.h"

#include <cstdio>

#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/message_box.h"
#include "platform/posix/signals_posix.h"

namespace {

/// A box of up to 8 buttons: Enter presses the first, Escape the last;
/// `error` shows the error icon.
int Ask(const char* text, const char* caption, const char* const* names, int count, bool error)
{
    if (count <= 0 || count > 8 || !Sdl_Load())
        return -1;
    SDL_MessageBoxButtonData data[8] = {};
    for (int i = 0; i < count; ++i) {
        data[i].buttonid = i;
        data[i].text = names[i];
        if (i == 0)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == count - 1)
            data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    SDL_MessageBoxData box = {};
    box.flags = (error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION) |
                SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = Sdl_Api().GL_GetCurrentWindow();
    box.title = caption != nullptr ? caption : "";
    box.message = text != nullptr ? text : "";
    box.numbuttons = count;
    box.buttons = data;
    int pressed = -1;
    // On X11 SDL shows the box from a forked process and waits for it: a
    // stop signal ends that process, or the run could not stop until
    // someone answered the box.
    Signals_EndForkedOnStop(true);
    int failed = Sdl_Api().ShowMessageBox(&box, &pressed);
    Signals_EndForkedOnStop(false);
    return failed != 0 ? -1 : pressed;
}

void OutOfMemoryBox(const char* text, const char* caption)
{
    const char* const ok[] = {"OK"};
    Ask(text, caption, ok, 1, true);
}

}  // namespace

int MessageBoxSDL_Show(const char* text, const char* caption)
{
    const char* const ok[] = {"OK"};
    if (MessageBoxSDL_Choose(text, caption, ok, 1) < 0) {
        // No desktop to show it on: the message still reaches the user.
        std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
        return 0;
    }
    return MESSAGE_BOX_OK;
}

void MessageBoxSDL_Install()
{
    Hooks_Set(g_MessageBoxHooks, &MessageBoxHooks::show, MessageBoxSDL_Show, "platform back end");
    Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::fatalBox, OutOfMemoryBox, "platform back end",
              "memory manager: fatal box");
}

int MessageBoxSDL_Choose(const char* text, const char* caption, const char* const* buttons, int count)
{
    return Ask(text, caption, buttons, count, false);
}
