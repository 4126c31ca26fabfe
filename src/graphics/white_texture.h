// The renderer's 1 x 1 opaque white texture: colour fills bind it while a
// game shader is current, so shaders that sample their base texture see
// white instead of nothing.
#pragma once

struct DeviceTexture;

/// Made on first use; null without a device.
DeviceTexture* GR_GetWhiteTexture();
/// Frees it (graphics shutdown).
void GR_FreeWhiteTexture();
