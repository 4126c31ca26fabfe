// Sprite editing: frames made from captured pixels, frames appended, two
// sprites merged, alpha taken from another sprite, and the strip writer.
#include <algorithm>
#include <memory>

#include "graphics/images/image_write.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/error_report.h"

namespace {

// Appends bitmaps as frames of a sprite whose frames are its own and
// rebuilds textures, entries, box and masks.
void AppendFrames(CSprite* s, std::vector<std::unique_ptr<CBitmap32>>* added)
{
    // The bitmaps are moved, so the caller's list is left holding null pointers.
    for (auto& b : *added)
        s->bitmaps.push_back(std::move(b));
    s->frameCount = static_cast<int32_t>(s->bitmaps.size());
    s->entries.clear();
    // The entry list is emptied and marked as the sprite's own before FramesChanged rebuilds from
    // the bitmaps.
    s->ownsEntries = true;
    s->FramesChanged();
}

}  // namespace

bool CSprite::TakeOwnFrames()
{
    if (kind != SPRITE_BITMAP)
        return false;
    // Already independent: one bitmap per frame, and no entries that belong to the package. A
    // bitmap sprite with no frames, bitmaps or entries passes too.
    if (bitmaps.size() == static_cast<size_t>(frameCount) && (ownsEntries || entries.empty()))
        return true;
    // Must run before the entries are cleared, because the pixels are read through them; on
    // failure the entries are still in place.
    if (!ReadBackFrames())
        return false;
    entries.clear();
    packageMaskCount = 0;
    packageMasks = nullptr;
    CreateTextures();
    MakeTexturePageEntries();
    return true;
}

bool CSprite::CreateFromBitmap(const uint32_t* argb, int w, int h, bool precise_, bool transparent_, bool smooth_,
                               bool preload_, int xorigin, int yorigin, bool keepAlpha)
{
    // Checked before Clear, so refused input leaves the old sprite intact.
    if (argb == nullptr || !Sprite_FrameSidesFit(w, h))
        return false;
    Clear();
    auto b = std::make_unique<CBitmap32>();
    b->InitFromPixels(argb, w, h, transparent_, smooth_, keepAlpha);
    bitmaps.push_back(std::move(b));
    frameCount = 1;
    width = w;
    height = h;
    precise = precise_;
    transparent = transparent_;
    smooth = smooth_;
    preload = preload_;
    xOrigin = xorigin;
    yOrigin = yorigin;
    // Set, like the size and frame count, before FramesChanged, which recomputes the box and masks
    // from them.
    bboxMode = 0;
    FramesChanged();
    return true;
}

bool CSprite::AddFrame(const uint32_t* argb, int w, int h, bool transparent_, bool smooth_, bool keepAlpha)
{
    // The frame is fitted to the sprite's size; a sprite without frames takes its size.
    if (argb == nullptr || w <= 0 || h <= 0 || (frameCount <= 0 && !Sprite_FrameSidesFit(w, h)))
        return false;
    // The frames already there need pixels of their own to live beside the
    // new one; a package sprite's are read back from its pages first.
    if (frameCount > 0 && !TakeOwnFrames())
        return false;
    // A first frame defines the size, so the Stretch below has nothing to change. Otherwise the
    // new frame is fitted: 64x16 pixels added to a 32x32 sprite become 32x32.
    if (frameCount <= 0) {
        width = w;
        height = h;
    }
    std::vector<std::unique_ptr<CBitmap32>> added;
    added.push_back(std::make_unique<CBitmap32>());
    added.back()->InitFromPixels(argb, w, h, transparent_, smooth_, keepAlpha);
    added.back()->Stretch(width, height);
    AppendFrames(this, &added);
    return true;
}

bool CSprite::Merge(const CSprite& source)
{
    if (frameCount <= 0) {
        width = source.width;
        height = source.height;
    }
    // Needs a bitmap for each frame and no package entries; unlike AddFrame, this does not read
    // the pixels back itself.
    if (bitmaps.empty() || bitmaps.size() != static_cast<size_t>(frameCount) || !(ownsEntries || entries.empty())) {
        Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return false;
    }
    if (source.bitmaps.empty() || source.bitmaps.size() != static_cast<size_t>(source.frameCount)) {
        Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return false;
    }
    // Copies first: merging a sprite with itself reads a stable list.
    std::vector<std::unique_ptr<CBitmap32>> added;
    for (const auto& b : source.bitmaps) {
        added.push_back(std::make_unique<CBitmap32>());
        added.back()->InitCopy(*b);
        // Only the copy is stretched; the source keeps its size.
        added.back()->Stretch(width, height);
    }
    AppendFrames(this, &added);
    return true;
}

bool CSprite::SetAlphaFromSprite(const CSprite& source)
{
    // Also keeps the modulo in the loop below from dividing by zero.
    if (source.frameCount <= 0)
        return false;
    // The count check makes bitmaps[i] valid for each frame in the loop, and both sprites are
    // checked before any alpha changes.
    if (!(ownsEntries || entries.empty()) || bitmaps.size() != static_cast<size_t>(frameCount)) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated", false);
        return false;
    }
    if (!(source.ownsEntries || source.entries.empty()) ||
        source.bitmaps.size() != static_cast<size_t>(source.frameCount)) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return false;
    }
    // Source frames repeat when there are fewer of them: five frames fed from two use 0, 1, 0, 1,
    // 0.
    for (int i = 0; i < frameCount; ++i)
        bitmaps[i]->SetAlphaFromBitmap(source.bitmaps[i % source.frameCount].get());
    // The bitmaps changed in place, so textures and entries are made again, in the same order as
    // in TakeOwnFrames. FramesChanged is not called.
    CreateTextures();
    MakeTexturePageEntries();
    return true;
}

bool Sprite_SaveStrip(int32_t index, const char* name)
{
    CSprite* s = Sprite_Get(index);
    if (s == nullptr || name == nullptr || s->frameCount <= 0)
        return false;
    // A package sprite whose frames were not read back has no bitmaps and is refused here.
    if (s->bitmaps.size() != static_cast<size_t>(s->frameCount))
        return false;
    int64_t stripWidth = static_cast<int64_t>(s->width) * s->frameCount;
    // Keeps the strip's byte size, at four bytes a pixel, within a signed 32-bit integer. Dividing
    // the limit avoids overflow: at height 100, widths above 5368709 are refused. The max guards
    // against dividing by a zero height.
    if (stripWidth > 0x7FFFFFFF / 4 / std::max(1, s->height))
        return false;
    // Filled with opaque black, which remains visible wherever a bitmap is smaller than the frame.
    std::vector<uint32_t> strip(static_cast<size_t>(stripWidth) * s->height, 0xFF000000u);
    for (int i = 0; i < s->frameCount; ++i) {
        const CBitmap32& b = *s->bitmaps[i];
        if (!b.IsValid())
            return false;
        int w = std::min(b.GetWidth(), s->width), h = std::min(b.GetHeight(), s->height);
        // Rows are copied singly because strip and bitmap differ in row length. With three frames
        // 32 wide, the strip is 96 wide, and row 1 of frame 2 starts at 96 + 64 = 160.
        for (int y = 0; y < h; ++y)
            std::copy_n(b.GetData() + static_cast<size_t>(y) * b.GetWidth(), w,
                        strip.data() + static_cast<size_t>(y) * stripWidth + static_cast<size_t>(i) * s->width);
    }
    return Image_WritePNGFromARGB(name, strip.data(), static_cast<int>(stripWidth), s->height);
}
