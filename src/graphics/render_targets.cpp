// Render-target stack over the device's slot-0 target.
#include "graphics/render_targets.h"

#include "graphics/batch.h"
#include "graphics/render_device.h"

namespace {
DeviceTexture* s_current = nullptr;
DeviceTexture* s_stack[RENDER_TARGET_STACK_LEVELS] = {};
int s_depth = 0;
}  // namespace

bool D3D_SetRenderTarget(int slot, DeviceTexture* texture)
{
    IRenderDevice* device = GR_GetDevice();
    if (device == nullptr)
        return false;
    FlushBatch();
    if (!device->SetRenderTarget(slot, texture))
        return false;
    if (slot == 0)
        s_current = texture;
    return true;
}

bool D3D_PushRenderTarget()
{
    if (s_depth >= RENDER_TARGET_STACK_LEVELS)
        return false;
    s_stack[s_depth++] = s_current;
    return true;
}

bool D3D_PopRenderTarget()
{
    if (s_depth == 0)
        return false;
    DeviceTexture* previous = s_stack[--s_depth];
    // The back buffer is always accepted, so a refused texture falls back to it.
    if (!D3D_SetRenderTarget(0, previous))
        D3D_SetRenderTarget(0, nullptr);
    return true;
}

int D3D_RenderTargetDepth() { return s_depth; }

DeviceTexture* D3D_GetRenderTarget() { return s_current; }

void D3D_ResetRenderTargets()
{
    s_depth = 0;
    if (s_current != nullptr)
        D3D_SetRenderTarget(0, nullptr);
    s_current = nullptr;
}

void D3D_ForgetRenderTarget(DeviceTexture* texture)
{
    if (texture == nullptr)
        return;
    for (int i = 0; i < s_depth; ++i)
        if (s_stack[i] == texture)
            s_stack[i] = nullptr;
    if (s_current == texture)
        D3D_SetRenderTarget(0, nullptr);
}
