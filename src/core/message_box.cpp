// Hook side of the message box: caption and full-screen exit live here; the
// box itself is the platform back end's hook.
#include "core/message_box.h"

#include <cstdio>
#include <string>


namespace {
// No box can be shown: the message stays on standard error rather than
// being lost, and full screen stays as it is.
int BoxToStderr(const char* text, const char*)
{
    std::fprintf(stderr, "%s\n", text);
    return MESSAGE_BOX_OK;
}
void NoFullscreen() {}

TMessageBoxHook s_boxHook = BoxToStderr;
TLeaveFullscreenHook s_leaveFullscreenHook = NoFullscreen;
// What runs before the box: leaving full screen once a box is installed.
TLeaveFullscreenHook s_beforeBox = NoFullscreen;
std::string& Caption()
{
    static std::string caption;
    return caption;
}
}  // namespace

void MessageBox_SetHook(TMessageBoxHook hook)
{
    s_boxHook = hook != nullptr ? hook : BoxToStderr;
    s_beforeBox = hook != nullptr ? MessageBox_LeaveFullscreen : NoFullscreen;
}

void MessageBox_SetLeaveFullscreenHook(TLeaveFullscreenHook hook)
{
    s_leaveFullscreenHook = hook != nullptr ? hook : NoFullscreen;
}

void MessageBox_LeaveFullscreen()
{
    s_leaveFullscreenHook();
}

void MessageBox_SetCaption(const char* caption)
{
    Caption() = caption != nullptr ? caption : "";
}

const char* MessageBox_GetCaption()
{
    return Caption().c_str();
}

int ShowMessageBox(const char* text)
{
    if (text == nullptr)
        text = "";
    s_beforeBox();
    return s_boxHook(text, MessageBox_GetCaption());
}
