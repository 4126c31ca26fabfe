// Null message box: standard error stands in for the box; the caption is
// not written.
#include "platform/null/message_box_null.h"

#include <cstdio>

#include "core/memory_manager.h"
#include "core/message_box.h"

int MessageBoxNull_Show(const char* text, const char* caption)
{
    (void)caption;
    std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    return MESSAGE_BOX_OK;
}

void MessageBoxNull_Install()
{
    MessageBox_SetHook(MessageBoxNull_Show);
    // "Out of Memory!" is not boxed in a run without a display.
    MemoryManager_SetMessageBoxHook(nullptr);
    // There is no full-screen window to leave.
    MessageBox_SetLeaveFullscreenHook(nullptr);
}
