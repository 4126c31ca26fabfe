// Render-target stack over the device's target slots.
#include "graphics/render_targets.h"

#include "graphics/batch.h"
#include "graphics/render_device.h"

namespace {

// Tracks which texture each slot draws into and saves whole sets of slots on a fixed stack.
// Render_SetRenderTarget makes the switch: it flushes the batch first, so that pending drawing
// lands in the old target, and records the texture only once the device accepts it. Pop, reset and
// forget go through it as well. The texture pointers are not owned, so Render_ForgetRenderTarget
// must run before a texture is freed.
struct Level {
    DeviceTexture* targets[RENDER_TARGET_SLOTS] = {};
};

DeviceTexture* s_current[RENDER_TARGET_SLOTS] = {};
Level s_stack[RENDER_TARGET_STACK_LEVELS];
int s_depth = 0;

}  // namespace

int Render_RenderTargetSlots()
{
    int n = Render_Device().RenderTargetSlots();
    // Slot 0 always counts, so a device reporting 0 still gives 1, and one reporting 8 gives 4.
    return n < 1 ? 1 : n > RENDER_TARGET_SLOTS ? RENDER_TARGET_SLOTS : n;
}

bool Render_SetRenderTarget(int slot, DeviceTexture* texture)
{
    if (slot < 0 || slot >= Render_RenderTargetSlots())
        return false;
    FlushBatch();
    if (!Render_Device().SetRenderTarget(slot, texture))
        return false;
    s_current[slot] = texture;
    return true;
}

bool Render_PushRenderTarget()
{
    if (s_depth >= RENDER_TARGET_STACK_LEVELS)
        return false;
    Level& level = s_stack[s_depth++];
    for (int slot = 0; slot < RENDER_TARGET_SLOTS; ++slot)
        level.targets[slot] = s_current[slot];
    return true;
}

bool Render_PopRenderTarget()
{
    if (s_depth == 0)
        return false;
    Level level = s_stack[--s_depth];
    // Clearing the popped level leaves no old pointers above s_depth, which is why
    // Render_ForgetRenderTarget need only search the levels below it.
    s_stack[s_depth] = Level();
    // The further slots first, so that slot 0 never shares a texture with one.
    for (int slot = RENDER_TARGET_SLOTS - 1; slot >= 1; --slot)
        if (s_current[slot] != level.targets[slot] && !Render_SetRenderTarget(slot, level.targets[slot]))
            Render_SetRenderTarget(slot, nullptr);
    // The back buffer is always accepted, so a refused texture falls back to it.
    if (!Render_SetRenderTarget(0, level.targets[0]))
        Render_SetRenderTarget(0, nullptr);
    return true;
}

int Render_RenderTargetDepth() { return s_depth; }

DeviceTexture* Render_GetRenderTarget(int slot) { return slot >= 0 && slot < RENDER_TARGET_SLOTS ? s_current[slot] : nullptr; }

void Render_ResetRenderTargets()
{
    for (int i = 0; i < s_depth; ++i)
        s_stack[i] = Level();
    s_depth = 0;
    for (int slot = RENDER_TARGET_SLOTS - 1; slot >= 0; --slot) {
        if (s_current[slot] != nullptr)
            Render_SetRenderTarget(slot, nullptr);
        // Clears the record even if the device refused the change, so no texture stays listed
        // after a reset.
        s_current[slot] = nullptr;
    }
}

void Render_ForgetRenderTarget(DeviceTexture* texture)
{
    if (texture == nullptr)
        return;
    for (int i = 0; i < s_depth; ++i)
        for (DeviceTexture*& t : s_stack[i].targets)
            if (t == texture)
                t = nullptr;
    for (int slot = 0; slot < RENDER_TARGET_SLOTS; ++slot)
        if (s_current[slot] == texture && !Render_SetRenderTarget(slot, nullptr))
            s_current[slot] = nullptr;
}
