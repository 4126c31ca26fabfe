// The installed device and the null device that stands in for it.
#include "graphics/render_device.h"

namespace {

CNullRenderDevice s_null;
IRenderDevice* s_device = &s_null;

}  // namespace

IRenderDevice& Render_Device()
{
    return *s_device;
}

void GR_SetDevice(IRenderDevice* device)
{
    s_device = device != nullptr ? device : &s_null;
}

bool Render_IsNullDevice()
{
    return s_device == &s_null;
}
