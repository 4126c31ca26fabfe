// The desktop's dialogs as SDL message boxes (questions and messages only).
#include "run/dialog_provider.h"

#include "platform/sdl2/message_box_sdl.h"

DialogAnswer DesktopDialogs_Show(const DialogRequest& request)
{
    DialogAnswer answer;
    int pressed = -1;
    if (request.kind == DIALOG_QUESTION) {
        const char* const buttons[] = {"Yes", "No"};
        pressed = MessageBoxSDL_Choose(request.prompt.c_str(), request.caption.c_str(), buttons, 2);
    } else if (request.kind == DIALOG_MESSAGE) {
        const char* const buttons[] = {"OK"};
        pressed = MessageBoxSDL_Choose(request.prompt.c_str(), request.caption.c_str(), buttons, 1);
    }
    answer.shown = pressed >= 0;
    answer.ok = pressed == 0;
    return answer;
}
