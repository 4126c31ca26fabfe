// Null message box: standard error stands in for the box; the caption is
// not written.
#include "platform/null/message_box_null.h"

#include <cstdio>

#include "core/hook_table.h"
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
    Hooks_Set(g_MessageBoxHooks, &MessageBoxHooks::show, MessageBoxNull_Show, "platform back end");
    // "Out of Memory!" is not boxed in a run without a display.
    Hooks_ResetField(g_MemoryManagerHooks, &MemoryManagerHooks::fatalBox);
    // There is no full-screen window to leave.
    Hooks_ResetField(g_MessageBoxHooks, &MessageBoxHooks::leaveFullscreen);
}
