// Gradient colours and the textures of gradient fills.
#include <cmath>

#include "resources/vector/vector_data.h"

uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t ratio)
{
    const auto& stops = fill.stops;
    if (stops.empty())
        return 0;
    // Radial textures ask for ratios above 255 in their corners, which end up at 255 here.
    ratio = ratio < 0 ? 0 : ratio > 255 ? 255 : ratio;
    if (ratio < stops.front().ratio)
        return stops.front().colour;
    // Finds the first stop at or above the ratio and blends it with the stop before.
    for (size_t i = 1; i < stops.size(); ++i) {
        if (stops[i].ratio < ratio)
            continue;
        const VectorStop& p = stops[i - 1];
        const VectorStop& q = stops[i];
        // Stops out of order would push the weight outside 0..256: clamp it.
        int64_t e = 0;
        // Two stops at the same ratio leave the weight at 0, which picks the earlier one and
        // avoids a division by zero.
        if (q.ratio != p.ratio)
            e = (static_cast<int64_t>(ratio - p.ratio) << 8) / (static_cast<int64_t>(q.ratio) - p.ratio);
        e = e < 0 ? 0 : e > 256 ? 256 : e;
        uint32_t out = 0;
        // Each channel, alpha included, is blended with weights out of 256. Between 0 at ratio 0
        // and 255 at ratio 255, ratio 128 has weight 128 and gives 127.
        for (int shift = 0; shift < 32; shift += 8) {
            int64_t pb = (p.colour >> shift) & 0xFF, qb = (q.colour >> shift) & 0xFF;
            int64_t v = ((pb * (256 - e)) >> 8) + ((qb * e) >> 8);
            out |= static_cast<uint32_t>(v > 255 ? 255 : v) << shift;
        }
        return out;
    }
    return stops.back().colour;
}

bool VectorGradient_Pixels(const VectorFill& fill, int* width, int* height, std::vector<uint32_t>* pixels)
{
    if (fill.gradientType == VECTOR_GRADIENT_LINEAR) {
        *width = 256;
        *height = 1;
        pixels->resize(256);
        for (int i = 0; i < 256; ++i)
            (*pixels)[i] = VectorGradient_ColourAt(fill, i);
        return true;
    }
    if (fill.gradientType == VECTOR_GRADIENT_RADIAL) {
        *width = *height = 64;
        pixels->resize(64 * 64);
        for (int i = 0; i < 64; ++i) {
            for (int j = 0; j < 64; ++j) {
                // The centre is pixel (31, 31) and a distance of 31 reaches ratio 255. The corner
                // (63, 63) lies about 45.3 away, giving 372, which is clamped.
                float dx = static_cast<float>(j - 31), dy = static_cast<float>(i - 31);
                float d = std::sqrt(dx * dx + dy * dy);
                (*pixels)[i * 64 + j] = VectorGradient_ColourAt(fill, static_cast<int32_t>(d / 31.0f * 255.0f));
            }
        }
        return true;
    }
    return false;
}
