// The display globals and the display platform row.
#include "graphics/display_state.h"

#include "core/hook_table.h"

namespace {

DisplayState s_display;
DisplayPlatform s_platform;

}  // namespace

DisplayState& GR_Display()
{
    return s_display;
}

void GR_SetDisplayPlatform(const DisplayPlatform& platform, const char* owner)
{
    Hooks_Install(s_platform, platform, owner);
}

const DisplayPlatform& GR_GetDisplayPlatform()
{
    return s_platform;
}
