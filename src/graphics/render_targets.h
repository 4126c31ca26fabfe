// The device's render targets: slot 0 draws into the back buffer or a
// texture, slots 1 to 3 (where the device has them) into further textures.
// A push remembers the target of every slot so that the matching pop puts
// them back. Eight levels at most.
#pragma once

struct DeviceTexture;

constexpr int RENDER_TARGET_STACK_LEVELS = 8;
constexpr int RENDER_TARGET_SLOTS = 4;

/// Makes `texture` (null: the back buffer for slot 0, nothing for the
/// others) the target of a slot; false when there is no device, the slot is
/// not one the device has, or the device refuses.
bool Render_SetRenderTarget(int slot, DeviceTexture* texture);
/// Slots in use: the device's simultaneous targets, at most four; one
/// without a device.
int Render_RenderTargetSlots();
/// Remembers the current target of every slot; false when the stack is full.
bool Render_PushRenderTarget();
/// Restores the last remembered targets; false when nothing was pushed.
bool Render_PopRenderTarget();
int Render_RenderTargetDepth();
/// The texture a slot draws into now (null: the back buffer or nothing).
DeviceTexture* Render_GetRenderTarget(int slot = 0);
/// Back to the back buffer alone with an empty stack (frame begin and end,
/// resets).
void Render_ResetRenderTargets();
/// Forgets a texture about to be freed: a level or slot naming it falls back
/// to the back buffer (slot 0) or nothing.
void Render_ForgetRenderTarget(DeviceTexture* texture);
