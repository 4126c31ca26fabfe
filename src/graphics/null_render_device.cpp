// The stand-in device and the accessor that falls back to it.
#include "graphics/null_render_device.h"

void CNullRenderDevice::GetBackBufferSize(int* width, int* height) const
{
    *width = 0;
    *height = 0;
}

bool CNullRenderDevice::Reset(int, int, bool)
{
    return false;
}

void CNullRenderDevice::GetTextureSize(DeviceTexture*, int* width, int* height) const
{
    *width = 0;
    *height = 0;
}

IRenderDevice& Render_Device()
{
    static CNullRenderDevice s_null;
    IRenderDevice* device = GR_GetDevice();
    return device != nullptr ? *device : s_null;
}
