// State-reply blocks of render states, draw colour and alpha, and the surface list.
#include "debug/debug_graphics.h"

#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_state.h"
#include "graphics/surface_list.h"
#include "graphics/surfaces.h"

namespace {
// The count word sent ahead of the block: 32 render states plus draw colour, alpha and the 3D flag
// make 35, so a value added to or taken from the writes below must change it too.
constexpr uint32_t kGraphicsValues = 35;
constexpr int kRenderStates = 32;
}  // namespace

void VMDebug_WriteStatus(DebugWriter& out, bool on)
{
    if (!on) {
        out.U32(0);
        return;
    }
    out.U32(kGraphicsValues);
    uint32_t states[kRenderStates] = {};
    RenderStateCache::WriteTo(states);
    for (uint32_t state : states)
        out.U32(state);
    out.U32(GR_GetDrawColourDevice());
    out.U32(GR_AlphaToByte(GR_GetAlpha()));
    out.U32(GR_3D_IsEnabled() ? 1 : 0);
}

void Debug_WriteSurfaces(DebugWriter& out, bool on)
{
    if (!on) {
        out.U32(0);
        return;
    }
    std::vector<int32_t> ids = GR_Surface_Ids();
    out.S32(static_cast<int32_t>(ids.size()));
    // With no surfaces the block ends after the count, so a reader must not expect an application
    // surface id behind a 0.
    if (ids.empty())
        return;
    out.S32(GR_AppSurface().id);
    // The count goes out a second time, after the application surface: three surfaces give 3, the
    // application id, 3, then the three ids.
    out.U32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        out.U32(static_cast<uint32_t>(id));
}
