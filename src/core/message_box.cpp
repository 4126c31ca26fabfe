// Hook side of the message box: caption and full-screen exit live here; the
// box itself is the platform back end's hook.
#include "core/message_box.h"

#include <cstdio>
#include <string>


namespace {
TMessageBoxHook s_boxHook = nullptr;
TLeaveFullscreenHook s_leaveFullscreenHook = nullptr;
std::string& Caption()
{
    static std::string caption;
    return caption;
}
}  // namespace

void MessageBox_SetHook(TMessageBoxHook hook)
{
    s_boxHook = hook;
}

void MessageBox_SetLeaveFullscreenHook(TLeaveFullscreenHook hook)
{
    s_leaveFullscreenHook = hook;
}

void MessageBox_LeaveFullscreen()
{
    if (s_leaveFullscreenHook != nullptr)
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
    if (s_boxHook == nullptr) {
        // No box can be shown: keep the message on standard error rather
        // than lose it.
        std::fprintf(stderr, "%s\n", text);
        return MESSAGE_BOX_OK;
    }
    MessageBox_LeaveFullscreen();
    return s_boxHook(text, MessageBox_GetCaption());
}
