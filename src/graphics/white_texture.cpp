// The white texture.
#include "graphics/white_texture.h"

#include <cstdint>

#include "graphics/render_device.h"

namespace {
DeviceTexture* s_white = nullptr;
IRenderDevice* s_owner = nullptr;
}  // namespace

DeviceTexture* GR_GetWhiteTexture()
{
    IRenderDevice* device = &Render_Device();
    // A texture belongs to the device that made it, so a change of device makes a new one. A
    // failed creation is tried again on the next call.
    if (s_white == nullptr || s_owner != device) {
        const uint32_t white = 0xFFFFFFFFu;
        s_white = device->CreateTexture(1, 1, &white);
        s_owner = device;
    }
    return s_white;
}

void GR_FreeWhiteTexture()
{
    IRenderDevice* device = &Render_Device();
    // After a change of device the old pointer is only dropped.
    if (s_white != nullptr && device == s_owner)
        device->FreeTexture(s_white);
    s_white = nullptr;
    s_owner = nullptr;
}
