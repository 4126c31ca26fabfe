// The device's render-target stack: slot 0 draws into the back buffer or a
// texture; a push remembers the current slot-0 target so that the matching
// pop puts it back. Eight levels at most.
#pragma once

struct DeviceTexture;

constexpr int RENDER_TARGET_STACK_LEVELS = 8;

/// Makes `texture` (null: the back buffer) the target of a slot; false when
/// there is no device or the device refuses.
bool D3D_SetRenderTarget(int slot, DeviceTexture* texture);
/// Remembers the current slot-0 target; false when the stack is full.
bool D3D_PushRenderTarget();
/// Restores the last remembered target; false when nothing was pushed.
bool D3D_PopRenderTarget();
int D3D_RenderTargetDepth();
/// The texture slot 0 draws into now (null: the back buffer).
DeviceTexture* D3D_GetRenderTarget();
/// Back to the back buffer with an empty stack (frame begin and end, resets).
void D3D_ResetRenderTargets();
/// Forgets a texture about to be freed: a level or target naming it falls
/// back to the back buffer.
void D3D_ForgetRenderTarget(DeviceTexture* texture);
