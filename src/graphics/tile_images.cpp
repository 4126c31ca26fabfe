// Copies of page entries' frames for tiled draws. A frame stored 1:1 is
// copied on the device into a texture of the untrimmed frame's size at its
// trimmed offset, the rest left clear; one stored at another size is
// resampled to the nearest texel as its quad would sample it. The copies
// are kept least recently used first within a bound, and dropped with
// their page.
#include "graphics/tile_images.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"

namespace {

// Texels the copies hold at most in all (the latest one is kept whatever
// its size), and their number.
constexpr int64_t kMostTexels = int64_t{1} << 22;
constexpr size_t kMostImages = 256;

struct Kept {
    DeviceTexture* page;
    TexturePageEntry entry;  // its page field is not compared
    DeviceTexture* texture;
    int64_t texels;
    uint64_t used;
};

// Holds device textures but frees none when the process ends: they go with
// the device, through TileImages_Clear.
std::vector<Kept> s_kept;
uint64_t s_clock = 0;

bool SameFrame(const TexturePageEntry& a, const TexturePageEntry& b)
{
    return std::memcmp(&a, &b, offsetof(TexturePageEntry, texturePage)) == 0;
}

void Drop(size_t index)
{
    Render_Device().FreeTexture(s_kept[index].texture);
    s_kept[index] = s_kept.back();
    s_kept.pop_back();
}

// Room for `texels` more: the least recently used copies go.
void MakeRoom(int64_t texels)
{
    int64_t held = 0;
    for (const Kept& k : s_kept)
        held += k.texels;
    bool flushed = false;
    while (!s_kept.empty() && (held + texels > kMostTexels || s_kept.size() >= kMostImages)) {
        size_t oldest = 0;
        for (size_t i = 1; i < s_kept.size(); ++i)
            if (s_kept[i].used < s_kept[oldest].used)
                oldest = i;
        // Quads still waiting in the batch may sample it.
        if (!flushed)
            FlushBatch();
        flushed = true;
        held -= s_kept[oldest].texels;
        Drop(oldest);
    }
}

// The stored rectangle resampled into the target rectangle of a clear
// untrimmed frame, each target texel taking the stored texel under its
// centre.
DeviceTexture* Resampled(DeviceTexture* page, int pageW, int pageH, const TexturePageEntry& e)
{
    const int fw = e.frameWidth, fh = e.frameHeight;
    const int sx0 = std::max<int>(e.sourceX, 0), sy0 = std::max<int>(e.sourceY, 0);
    const int sx1 = std::min(e.sourceX + e.sourceWidth, pageW), sy1 = std::min(e.sourceY + e.sourceHeight, pageH);
    std::vector<uint32_t> frame(static_cast<size_t>(fw) * fh, 0);
    if (sx1 > sx0 && sy1 > sy0 && e.targetWidth > 0 && e.targetHeight > 0) {
        const int sw = sx1 - sx0, sh = sy1 - sy0;
        std::vector<uint32_t> stored(static_cast<size_t>(sw) * sh);
        if (!Render_Device().ReadTexture(page, sx0, sy0, sw, sh, stored.data()))
            return nullptr;
        for (int ty = std::max<int>(e.targetY, 0); ty < std::min(e.targetY + e.targetHeight, fh); ++ty) {
            const int sy = e.sourceY + static_cast<int>((ty - e.targetY + 0.5) * e.sourceHeight / e.targetHeight);
            for (int tx = std::max<int>(e.targetX, 0); tx < std::min(e.targetX + e.targetWidth, fw); ++tx) {
                const int sx = e.sourceX + static_cast<int>((tx - e.targetX + 0.5) * e.sourceWidth / e.targetWidth);
                if (sx >= sx0 && sx < sx1 && sy >= sy0 && sy < sy1)
                    frame[static_cast<size_t>(ty) * fw + tx] = stored[static_cast<size_t>(sy - sy0) * sw + (sx - sx0)];
            }
        }
    }
    return Render_Device().CreateTexture(fw, fh, frame.data());
}

bool Stored(const TexturePageEntry& e, int pageW, int pageH)
{
    return e.sourceX >= 0 && e.sourceY >= 0 && e.sourceX + e.sourceWidth <= pageW && e.sourceY + e.sourceHeight <= pageH;
}

DeviceTexture* Make(DeviceTexture* page, int pageW, int pageH, const TexturePageEntry& e)
{
    const int fw = e.frameWidth, fh = e.frameHeight;
    if (!TextureTable_SidesFit(fw, fh))
        return nullptr;
    IRenderDevice& device = Render_Device();
    if (TileImages_Describe(e).exact && Stored(e, pageW, pageH)) {
        DeviceTexture* copy = device.CreateTexture(fw, fh, nullptr);
        if (copy == nullptr || e.sourceWidth <= 0 || e.sourceHeight <= 0 ||
            device.CopyTexture(copy, e.targetX, e.targetY, page, e.sourceX, e.sourceY, e.sourceWidth, e.sourceHeight))
            return copy;
        device.FreeTexture(copy);
    }
    return Resampled(page, pageW, pageH, e);
}

}  // namespace

TileImage TileImages_Describe(const TexturePageEntry& e)
{
    TileImage image;
    const int fw = e.frameWidth, fh = e.frameHeight;
    image.width = fw;
    image.height = fh;
    const bool placed = e.targetX >= 0 && e.targetY >= 0 && e.targetX + e.targetWidth <= fw && e.targetY + e.targetHeight <= fh;
    image.exact = placed && e.sourceWidth == e.targetWidth && e.sourceHeight == e.targetHeight;
    image.margins = !(e.targetX <= 0 && e.targetY <= 0 && e.targetX + e.targetWidth >= fw && e.targetY + e.targetHeight >= fh);
    return image;
}

DeviceTexture* TileImages_Get(const void* entry)
{
    const TexturePageEntry& e = *static_cast<const TexturePageEntry*>(entry);
    DeviceTexture* page = TextureTable_Device(e.texturePage);
    int pageW = 0, pageH = 0;
    if (page == nullptr || !TextureTable_Size(e.texturePage, &pageW, &pageH))
        return nullptr;
    // A frame that is its whole texture (a run-time image) repeats as it is.
    if (e.sourceX == 0 && e.sourceY == 0 && e.sourceWidth == pageW && e.sourceHeight == pageH && e.targetX == 0 &&
        e.targetY == 0 && e.targetWidth == pageW && e.targetHeight == pageH && e.frameWidth == pageW &&
        e.frameHeight == pageH)
        return page;
    for (Kept& k : s_kept)
        if (k.page == page && SameFrame(k.entry, e)) {
            k.used = ++s_clock;
            return k.texture;
        }
    const int64_t texels = int64_t{e.frameWidth} * e.frameHeight;
    MakeRoom(texels);
    DeviceTexture* copy = Make(page, pageW, pageH, e);
    if (copy != nullptr)
        s_kept.push_back(Kept{page, e, copy, texels, ++s_clock});
    return copy;
}

void TileImages_Forget(DeviceTexture* page)
{
    bool flushed = false;
    for (size_t i = 0; i < s_kept.size();) {
        if (s_kept[i].page != page) {
            ++i;
            continue;
        }
        if (!flushed)
            FlushBatch();
        flushed = true;
        Drop(i);
    }
}

void TileImages_Clear()
{
    if (!s_kept.empty())
        FlushBatch();
    while (!s_kept.empty())
        Drop(s_kept.size() - 1);
}
