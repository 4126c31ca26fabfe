// The script lights: stored as the shader constants read them, and sent to
// the device lights of the fixed-function path.
#include "graphics/d3d/light_state.h"

#include <cmath>

#include "graphics/render_state.h"
#include "graphics/transforms.h"
#include "script/error_report.h"

namespace {

// Holds the state of eight lights in the layout shader constants need and passes each change on to
// the device lights. The functions taking an index check it first and return without a change when
// it is out of range. Defining a light does not switch it on; that is a separate call, and the
// enable flag survives a redefinition.
LightState s_lights;

float FiniteOr0(float f) { return std::isfinite(f) ? f : 0.0f; }

void StoreColour(int index, uint32_t c)
{
    const float k = 0.003921569f;
    float* out = s_lights.colour[index];
    // Red is the lowest byte: 0x0000FF gives about (1, 0, 0).
    out[0] = static_cast<float>(c & 0xFF) * k;
    out[1] = static_cast<float>((c >> 8) & 0xFF) * k;
    out[2] = static_cast<float>((c >> 16) & 0xFF) * k;
    out[3] = 1.0f;
}

}  // namespace

LightState& GR_Light_State() { return s_lights; }

void GR_Light_Reset() { s_lights = LightState{}; }

bool GR_Light_CheckIndex(int index)
{
    if (index >= 0 && index <= 7)
        return true;
    Error_Report("Light index out of range - must be between 0 and 7 (inclusive)", false);
    return false;
}

void GR_Light_DefineAmbient(uint32_t colour)
{
    s_lights.ambient = colour;
    Render_SetAmbient(colour);
}

void GR_Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour)
{
    if (!GR_Light_CheckIndex(index))
        return;
    const uint32_t c = colour | 0xFF000000u;
    StoreColour(index, c);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero length, or one that overflowed to infinity, gives a factor of 0 instead of a
    // division.
    const float k = length > 0.0f && std::isfinite(length) ? 1.0f / length : 0.0f;
    // An infinite or NaN component times 0 is still NaN, so each product is filtered again.
    dx = FiniteOr0(dx * k), dy = FiniteOr0(dy * k), dz = FiniteOr0(dz * k);
    float* d = s_lights.direction[index];
    // The stored vector points towards the light, the device one along its rays: input (0, 0, -2)
    // is stored as (0, 0, 1) and sent as (0, 0, -1).
    d[0] = -dx, d[1] = -dy, d[2] = -dz, d[3] = 1.0f;
    // A slot describes one kind of light, so the fields of the other kind are zeroed.
    for (float& v : s_lights.posRange[index])
        v = 0.0f;
    Render_SetDirectionalLight(index, dx, dy, dz, c);
}

void GR_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour)
{
    if (!GR_Light_CheckIndex(index))
        return;
    StoreColour(index, colour | 0xFF000000u);
    for (float& v : s_lights.direction[index])
        v = 0.0f;
    float* p = s_lights.posRange[index];
    p[0] = FiniteOr0(x), p[1] = FiniteOr0(y), p[2] = FiniteOr0(z), p[3] = FiniteOr0(range);
    Render_SetPointLight(index, p[0], p[1], p[2], p[3], colour & 0x00FFFFFFu);
}

void GR_Light_Enable(int index, bool on)
{
    if (!GR_Light_CheckIndex(index))
        return;
    s_lights.enable[index] = on ? 1.0f : 0.0f;
    Render_EnableLight(index, on);
}

void GR_Light_SetLighting(bool on)
{
    s_lights.lighting = on;
    GR_State_SetLighting(on);
}
