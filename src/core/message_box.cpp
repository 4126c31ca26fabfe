// Hook side of the message box: caption and full-screen exit live here; the
// box itself is the platform back end's hook.
#include "core/message_box.h"

#include <cstdio>
#include <string>

// No box can be shown: the message stays on standard error rather than
// being lost.
int MessageBox_ToStandardError(const char* text, const char*)
{
    std::fprintf(stderr, "%s\n", text);
    return MESSAGE_BOX_OK;
}

MessageBoxHooks g_MessageBoxHooks;

namespace {
std::string& Caption()
{
    static std::string caption;
    return caption;
}
}  // namespace

void MessageBox_LeaveFullscreen()
{
    g_MessageBoxHooks.leaveFullscreen();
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
    if (g_MessageBoxHooks.show != MessageBox_ToStandardError)
        MessageBox_LeaveFullscreen();
    return g_MessageBoxHooks.show(text, MessageBox_GetCaption());
}
