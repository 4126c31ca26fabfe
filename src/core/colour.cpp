// Conversions between colour integers and HSV triples, in single precision
// as the colour built-ins and particles expect.
#include "core/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// A value in 0..1 as a channel byte: x × 255 + 0.5 truncated, limited to 0..255.
uint8_t ChannelByte(float x)
{
    float scaled = x * 255.0f + 0.5f;
    // Written as a negated test so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(scaled > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(scaled, 255.0f));
}

// Truncates a rounded-up value into 0..255 (NaN gives 0).
uint8_t ClampByte(float x)
{
    if (!(x > 0.0f))
        return 0;
    return static_cast<uint8_t>(std::min(x, 255.0f));
}

}  // namespace

void Colour_SetRGB(uint8_t triple[3], int r, int g, int b)
{
    // Blue goes first so that Colour_PackTriple puts it in the top byte of 0xBBGGRR. The casts
    // keep the low 8 bits, so 256 is stored as 0.
    triple[0] = static_cast<uint8_t>(b);
    triple[1] = static_cast<uint8_t>(g);
    triple[2] = static_cast<uint8_t>(r);
}

void Colour_SetHSV(uint8_t triple[3], int h, int s, int v)
{
    triple[0] = static_cast<uint8_t>(h);
    triple[1] = static_cast<uint8_t>(s);
    triple[2] = static_cast<uint8_t>(v);
}

uint32_t Colour_PackTriple(const uint8_t triple[3])
{
    return static_cast<uint32_t>(triple[0]) * 65536u + static_cast<uint32_t>(triple[1]) * 256u + triple[2];
}

void Colour_ToHSV(uint8_t hsv[3], uint32_t rgb)
{
    float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
    float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
    float b = static_cast<float>(rgb & 0xFF) / 255.0f;
    float max = std::max({r, g, b});
    float min = std::min({r, g, b});
    // Black has a maximum of 0 and would divide by zero.
    float saturation = max != 0.0f ? (max - min) / max : 0.0f;
    float hue = 0.0f;
    // Greys have equal channels, so the range below would be 0; their hue stays 0.
    if (saturation != 0.0f) {
        float range = max - min;
        if (r == max)
            hue = 60.0f * (g - b) / range;
        else if (g == max)
            hue = 120.0f + 60.0f * (b - r) / range;
        else
            hue = 240.0f + 60.0f * (r - g) / range;
        // Happens when red is largest and blue exceeds green: r 1, g 0, b 0.5 gives -30, which
        // becomes 330.
        if (hue < 0.0f)
            hue += 360.0f;
    }
    // Degrees are scaled to a byte, so green at 120 becomes 85 and blue at 240 becomes 170.
    hsv[0] = ClampByte(hue * 255.0f / 360.0f + 0.5f);
    hsv[1] = ClampByte(saturation * 255.0f + 0.5f);
    hsv[2] = ClampByte(max * 255.0f + 0.5f);
}

void Colour_IntToHSV(uint8_t hsv[3], uint32_t colour)
{
    // Exchanges the outer bytes, since Colour_ToHSV expects red on top: pure red 0x0000FF becomes
    // 0xFF0000.
    uint32_t swapped = (colour & 0x00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    Colour_ToHSV(hsv, swapped);
}

void Colour_FromHSV(uint8_t triple[3], const uint8_t hsv[3])
{
    float s = static_cast<float>(hsv[1]) / 255.0f;
    float v = static_cast<float>(hsv[2]) / 255.0f;
    float red = v, green = v, blue = v;
    if (s != 0.0f) {
        float h = static_cast<float>(hsv[0]) * 360.0f / 255.0f;
        // Hue byte 255 is exactly 360 degrees. Unwrapped it would give sector 6, land in the
        // default case and turn red into magenta.
        if (h == 360.0f)
            h = 0.0f;
        h /= 60.0f;
        // The whole part picks one of six 60-degree sectors and f is the position inside it. Hue
        // byte 85 is 120 degrees: sector 2, f 0, where t equals p, so full saturation gives pure
        // green.
        int i = static_cast<int>(h);
        float f = h - static_cast<float>(i);
        float p = (1.0f - s) * v;
        float q = (1.0f - f * s) * v;
        float t = (1.0f - (1.0f - f) * s) * v;
        switch (i) {
        case 0: red = v; green = t; blue = p; break;
        case 1: red = q; green = v; blue = p; break;
        case 2: red = p; green = v; blue = t; break;
        case 3: red = p; green = q; blue = v; break;
        case 4: red = t; green = p; blue = v; break;
        default: red = v; green = p; blue = q; break;
        }
    }
    triple[0] = ChannelByte(blue);
    triple[1] = ChannelByte(green);
    triple[2] = ChannelByte(red);
}

uint32_t Colour_HSVToInt(const uint8_t hsv[3])
{
    uint8_t triple[3];
    Colour_FromHSV(triple, hsv);
    return Colour_PackTriple(triple);
}

void Colour_MergeTriple(uint8_t triple[3], uint32_t a, uint32_t b, float t)
{
    // Only the weight 1 - t is held in single precision; the products and
    // their sum are not, so a mix just above a half rounds up (255 x 0.3f is
    // 76.500003, giving 77).
    float u = 1.0f - t;
    // Channels are taken from the low byte up, so the triple of a 0xBBGGRR colour holds red first,
    // the reverse of what Colour_FromHSV stores.
    for (int shift = 0, i = 0; i < 3; shift += 8, ++i) {
        double mixed = static_cast<double>((a >> shift) & 0xFF) * u + static_cast<double>((b >> shift) & 0xFF) * t;
        // Round half to even; a t outside 0..1 may wrap the channel.
        double rounded = std::nearbyint(mixed);
        // Converting NaN, infinity or a value beyond int64 would be undefined, so those give 0.
        // Other results wrap: 256 becomes 0 and -1 becomes 255.
        int64_t whole = std::isfinite(rounded) && std::fabs(rounded) < 9.0e18 ? static_cast<int64_t>(rounded) : 0;
        triple[i] = static_cast<uint8_t>(whole & 0xFF);
    }
}

uint32_t Colour_Merge(uint32_t a, uint32_t b, float t)
{
    uint8_t triple[3];
    Colour_MergeTriple(triple, a, b, t);
    // Packed by hand because Colour_PackTriple would put byte 0 on top and swap the outer
    // channels.
    return static_cast<uint32_t>(triple[0]) | static_cast<uint32_t>(triple[1]) << 8 | static_cast<uint32_t>(triple[2]) << 16;
}
