// Draw colour and alpha, colour conversions and merging, clears.
#include <cmath>

#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/text/text_draw.h"

namespace {
// Keeps the draw colour and alpha and converts between script colours, 0xBBGGRR, and the device
// form, 0xAARRGGBB. The top byte of s_colour equals s_alpha at all times: a colour change takes
// the stored alpha, and an alpha change rewrites that byte. The reset sets both together for the
// same reason.
uint32_t s_colour = 0xFF000000u;  // device form, alpha on top
uint32_t s_alpha = 255;
}  // namespace

uint32_t GR_AlphaToByte(double alpha)
{
    if (alpha > 1.0)
        return 255;
    // NaN fails both comparisons, so it is tested separately before the cast.
    if (alpha < 0.0 || std::isnan(alpha))
        return 0;
    return static_cast<uint32_t>(alpha * 255.0);
}

uint32_t GR_ToDeviceColour(uint32_t c, uint32_t a)
{
    return (a << 24) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void GR_SetColour(int c)
{
    s_colour = GR_ToDeviceColour(static_cast<uint32_t>(c), s_alpha);
}

void GR_SetAlpha(float a)
{
    s_alpha = GR_AlphaToByte(a);
    s_colour = (s_colour & 0x00FFFFFFu) | (s_alpha << 24);
}

uint32_t GR_GetColour()
{
    return (s_colour & 0xFF00FF00u) | ((s_colour & 0xFFu) << 16) | ((s_colour >> 16) & 0xFFu);
}

float GR_GetAlpha()
{
    return static_cast<float>(s_alpha) / 255.0f;
}

uint32_t GR_GetDrawColourDevice()
{
    return s_colour;
}

void GR_ResetDrawState()
{
    s_colour = 0xFF000000u;
    s_alpha = 255;
    GR_Text_ResetState();
}

uint32_t GR_MakeColour(int r, int g, int b)
{
    // Channels wrap rather than clamp: 256 becomes 0 and -1 becomes 255.
    return (static_cast<uint32_t>(b & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) | static_cast<uint32_t>(r & 0xFF);
}

uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        // Ties go to even in the default rounding mode: 0 and 255 at 0.5 give 127.5, stored as
        // 128.
        double v = std::nearbyint(b * t + a * (1.0 - t));
        out |= (static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu) << shift;
    }
    return out;
}

void GR_Clear(uint32_t c)
{
    Render_Clear(c, 1.0f, 0, 1 | 2 | 4);
}

void GR_ClearAlpha(uint32_t c, float a)
{
    GR_Clear((c & 0x00FFFFFFu) | (GR_AlphaToByte(a) << 24));
}
