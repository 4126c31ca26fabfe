// CSprite records: reset, the SPRT entry reader, copies, and the frames'
// bitmaps, textures and page entries.
#include "resources/sprite.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "core/byte_view.h"
#include "core/console.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"
#include "resources/page_pixels.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/vector/vector_data.h"

// Fills sprite records from a package entry, raw pixels or another sprite, and hands out their
// frames as bitmaps, textures or page entries. Package frames point at entries inside the package
// image; frames made from pixels get bitmaps first, then textures, then owned entries naming those
// textures. ownsEntries tells the two apart, and the rebuilding steps leave borrowed entries
// alone. The radius computed here is the largest distance from the origin to a corner, rounded up:
// 30 x 40 with origin 0, 0 gives 50.
int32_t Sprite_CullRadius(int32_t width, int32_t height, int32_t xorigin, int32_t yorigin)
{
    int32_t best = 0;
    const int32_t cx[4] = {0, width, 0, width}, cy[4] = {0, 0, height, height};
    for (int i = 0; i < 4; ++i) {
        // A package's origin may lie anywhere: the distance is taken in 64
        // bits and a radius past the int range saturates.
        int64_t dx = int64_t{cx[i]} - xorigin, dy = int64_t{cy[i]} - yorigin;
        double d = std::ceil(static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)));
        int32_t r = d >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(d);
        if (r > best)
            best = r;
    }
    return best;
}

bool Sprite_FrameSidesFit(int64_t width, int64_t height)
{
    // LoadFromChunk calls this check directly and so fails without a message; this wrapper also
    // logs the size.
    if (PageEntry_SidesFit(width, height))
        return true;
    DebugConsole->Output("Sprite frames of %lld x %lld pixels are larger than %d a side\n", static_cast<long long>(width),
                         static_cast<long long>(height), kPageEntryMaxSide);
    return false;
}

CSprite::CSprite() { Clear(); }

CSprite::~CSprite() { Clear(); }

void CSprite::Clear()
{
    FreeVector();
    skeleton.reset();
    // The pointers go before m_ownedEntries, which they may point into.
    entries.clear();
    m_ownedEntries.clear();
    ownsEntries = false;
    // Has to run before textures is emptied, or the ids to free would be lost.
    FreeTextures();
    bitmaps.clear();
    textures.clear();
    frameCount = 0;
    bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
    width = height = 1;
    transparent = true;
    smooth = false;
    preload = true;
    bboxMode = 0;
    precise = true;
    xOrigin = yOrigin = 0;
    FreeMasks();
    packageMaskCount = 0;
    packageMasks = nullptr;
    name = nullptr;
    index = 0;
    kind = SPRITE_BITMAP;
}

bool CSprite::LoadFromChunk(const uint8_t* image, uint64_t imageSize, uint64_t at, int32_t majorVersion)
{
    Clear();
    ByteView r{image, imageSize};
    int32_t f[15];
    if (!r.Read(at, f, sizeof f))
        return false;
    width = f[1];
    height = f[2];
    bboxLeft = f[3];
    // The box is stored as left, right, bottom, top.
    bboxRight = f[4];
    bboxBottom = f[5];
    bboxTop = f[6];
    transparent = f[7] != 0;
    smooth = f[8] != 0;
    preload = f[9] != 0;
    bboxMode = f[10];
    precise = f[11] != 0;
    xOrigin = f[12];
    yOrigin = f[13];
    int32_t frames = f[14];
    if (!PageEntry_SidesFit(width, height))
        return false;
    uint64_t p = at + 60;
    // A count of -1 marks an extended entry: one word that is skipped, the kind, and from version
    // 2 a playback speed. The real frame count, if any, comes later.
    if (frames == -1) {
        kind = r.I32(p + 4);
        p += 8;
        if (majorVersion >= 2) {
            playbackSpeed = r.F32(p);
            p += 4;
        }
        frames = 0;
        if (kind == SPRITE_VECTOR) {
            // The vector block runs to the end of what the image holds; its
            // reader bounds every count by those bytes.
            p += 4;
            // Everything up to p must lie in the image, or imageSize - p below would wrap round to
            // a huge size.
            if (!r.Has(at, p - at))
                return false;
            vectorFlag = true;
            return LoadVectorData(image + p, static_cast<size_t>(imageSize - p), xOrigin, yOrigin);
        }
        if (kind == SPRITE_SKELETON)
            return LoadSkeletonEntry(r, p + 4);
        // Other kinds keep just the header fields, with no frames.
        if (kind != SPRITE_BITMAP)
            return r.Has(at, p - at);
    } else {
        kind = SPRITE_BITMAP;
    }
    // Extended bitmap entries arrive here with 0, as do plain ones that store 0; from version 2
    // the next word holds the count.
    if (frames == 0 && majorVersion >= 2) {
        if (!r.ReadAs(p, &frames))
            return false;
        p += 4;
    }
    // The extra 4 bytes are the mask count after the offsets: 3 frames need 12 + 4 = 16 bytes.
    // This covers the unchecked reads below.
    if (frames < 0 || !r.Has(p, static_cast<uint64_t>(frames) * 4 + 4))
        return false;
    frameCount = frames;
    entries.assign(static_cast<size_t>(frames), nullptr);
    for (int32_t i = 0; i < frames; ++i) {
        uint32_t off = r.U32(p + 4ull * i);
        // A zero or out-of-range offset leaves a null slot, so later frames keep their numbers.
        // The entries are not copied: the image must outlive this sprite and any sprite assigned
        // from it.
        if (off != 0 && r.Has(off, sizeof(TexturePageEntry)))
            entries[i] = reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(image) + off);
    }
    p += 4ull * frames;
    int32_t maskCount = r.I32(p);
    p += 4;
    // Mask rows are padded to whole bytes: a width of 10 takes 2 bytes a row, so a height of 4
    // takes 8 bytes a mask.
    uint64_t maskBytes = static_cast<uint64_t>(height) * ((static_cast<uint64_t>(width) + 7) / 8);
    if (maskCount > 0 && r.Has(p, maskBytes * static_cast<uint64_t>(maskCount))) {
        packageMaskCount = maskCount;
        // The masks too stay in the package image.
        packageMasks = image + p;
        maskPerFrame = maskCount == frameCount;
    } else if (maskCount != 0) {
        // A negative count, or masks running past the image, fails the entry; a count of 0 is
        // accepted and leaves packageMasks null.
        if (maskCount < 0 || !r.Has(p, maskBytes * static_cast<uint64_t>(maskCount)))
            return false;
    }
    cullRadius = Sprite_CullRadius(width, height, xOrigin, yOrigin);
    return true;
}

bool CSprite::LoadSkeletonEntry(const ByteView& r, uint64_t p)
{
    // Lengths of the JSON text, the atlas text and the page image, then the
    // page size; all three blocks must lie inside the package image.
    int32_t f[5];
    // Negative lengths are refused before the casts, which would turn -1 into a huge value. The
    // sum is taken in 64 bits because three lengths can exceed 32.
    if (!r.Read(p, f, sizeof f) || f[0] < 0 || f[1] < 0 || f[2] < 0)
        return false;
    p += sizeof f;
    uint64_t total = static_cast<uint64_t>(f[0]) + static_cast<uint64_t>(f[1]) + static_cast<uint64_t>(f[2]);
    if (!r.Has(p, total))
        return false;
    skeleton = std::make_unique<CSkeletonSprite>();
    // An invalid skeleton keeps its record: the sprite draws nothing and its
    // instances get no skeleton state.
    skeleton->LoadFromData(r.data + p, static_cast<uint32_t>(f[0]), static_cast<uint32_t>(f[1]),
                           static_cast<uint32_t>(f[2]), f[3], f[4]);
    // With this count WrapFrame leaves frames 0 to 0x7FFFFFFE unchanged. There are no entries or
    // bitmaps behind it, so code looping over frames must check the kind first.
    frameCount = kSkeletonFrameCount;
    return true;
}

bool CSprite::Assign(const CSprite& source)
{
    // Self-assignment is refused before Clear, which would wipe the source. On false this sprite
    // is unchanged.
    if (source.kind != SPRITE_BITMAP || &source == this)
        return false;
    Clear();
    width = source.width;
    height = source.height;
    bboxLeft = source.bboxLeft;
    bboxTop = source.bboxTop;
    bboxRight = source.bboxRight;
    bboxBottom = source.bboxBottom;
    transparent = source.transparent;
    smooth = source.smooth;
    preload = source.preload;
    bboxMode = source.bboxMode;
    precise = source.precise;
    xOrigin = source.xOrigin;
    yOrigin = source.yOrigin;
    frameCount = source.frameCount;
    cullRadius = source.cullRadius;
    // Borrowed entries can be shared, since they lie in the package image. Owned ones live inside
    // the source and would dangle once it is cleared, so they are rebuilt below from the copied
    // bitmaps.
    if (!source.ownsEntries)
        entries = source.entries;
    for (const auto& b : source.bitmaps) {
        bitmaps.push_back(std::make_unique<CBitmap32>());
        bitmaps.back()->InitCopy(*b);
    }
    // Textures come before entries, which store their ids. With borrowed entries this returns
    // without making any.
    CreateTextures();
    if (source.entries.empty() || source.ownsEntries)
        MakeTexturePageEntries();
    BuildPreciseMasks();
    return true;
}

bool CSprite::FramePixels(int frame, std::vector<uint32_t>* out) const
{
    out->clear();
    if (frameCount <= 0 || kind != SPRITE_BITMAP)
        return false;
    frame = WrapFrame(frame);
    // A frame's own bitmap is preferred to its page entry, so after ReadBackFrames the pixels come
    // from memory.
    if (static_cast<size_t>(frame) < bitmaps.size()) {
        const CBitmap32& b = *bitmaps[frame];
        if (!b.IsValid())
            return false;
        out->assign(b.GetData(), b.GetData() + static_cast<size_t>(b.GetWidth()) * b.GetHeight());
        return true;
    }
    return PageEntry_ReadPixels(Entry(frame), out);
}

bool CSprite::ReadBackFrames()
{
    if (kind != SPRITE_BITMAP)
        return false;
    // Frames collect in a separate list, so a failure part way leaves bitmaps as they were.
    std::vector<std::unique_ptr<CBitmap32>> read;
    for (int i = 0; i < frameCount; ++i) {
        std::vector<uint32_t> pixels;
        TexturePageEntry* e = Entry(i);
        if (e == nullptr || !FramePixels(i, &pixels))
            return false;
        read.push_back(std::make_unique<CBitmap32>());
        read.back()->InitFromPixels(pixels.data(), e->frameWidth, e->frameHeight, false, false, true);
    }
    bitmaps = std::move(read);
    return true;
}

void CSprite::CreateTextures()
{
    FreeTextures();
    // Borrowed entries already name their texture page, so no textures are made for them.
    if (!ownsEntries && !entries.empty())
        return;
    if (bitmaps.empty())
        return;
    // One slot per frame, so ids stay in step with frame numbers; a frame with no valid bitmap
    // keeps -1.
    textures.assign(static_cast<size_t>(frameCount), -1);
    for (int i = 0; i < frameCount && static_cast<size_t>(i) < bitmaps.size(); ++i) {
        const CBitmap32& b = *bitmaps[i];
        if (b.IsValid())
            textures[i] = TextureTable_CreateFromPixels(b.GetWidth(), b.GetHeight(), b.GetData());
    }
}

void CSprite::FreeTextures()
{
    for (int& id : textures)
        if (id >= 0) {
            TextureTable_Free(id);
            // Keeps a later call from freeing the same id twice.
            id = -1;
        }
}

void CSprite::MakeTexturePageEntries()
{
    if (!ownsEntries && !entries.empty())
        return;
    m_ownedEntries.clear();
    entries.clear();
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const CBitmap32& b = *bitmaps[i];
        TexturePageEntry e{};
        e.sourceWidth = e.targetWidth = e.frameWidth = static_cast<int16_t>(b.GetWidth());
        e.sourceHeight = e.targetHeight = e.frameHeight = static_cast<int16_t>(b.GetHeight());
        // Takes the id CreateTextures stored for this frame, so that has to run first; -1 means no
        // texture.
        e.texturePage = static_cast<int16_t>(i < textures.size() ? textures[i] : -1);
        m_ownedEntries.push_back(e);
    }
    // Pointers are taken only once the vector is complete, since push_back may move its elements.
    for (TexturePageEntry& e : m_ownedEntries)
        entries.push_back(&e);
    // Marks the entries as replaceable, so the next call rebuilds them.
    ownsEntries = true;
}

int CSprite::WrapFrame(int frame) const
{
    if (frameCount <= 0)
        return 0;
    // The remainder keeps the sign of frame: with 4 frames, 5 gives 1, while -1 stays -1 and
    // becomes 3 below. The check above avoids dividing by 0.
    frame %= frameCount;
    return frame < 0 ? frame + frameCount : frame;
}

TexturePageEntry* CSprite::Entry(int frame) const
{
    if (frameCount <= 0 || entries.empty())
        return nullptr;
    size_t i = static_cast<size_t>(WrapFrame(frame));
    // Can be null even for a frame in range, when its package offset was unusable.
    return i < entries.size() ? entries[i] : nullptr;
}

const CBitmap32* CSprite::Bitmap(int frame) const
{
    if (frameCount <= 0)
        return nullptr;
    size_t i = static_cast<size_t>(WrapFrame(frame));
    return i < bitmaps.size() ? bitmaps[i].get() : nullptr;
}

intptr_t CSprite::GetTexture(int frame) const
{
    if (kind != SPRITE_BITMAP || frameCount <= 0)
        return -1;
    frame = WrapFrame(frame);
    // The result has two forms: the address of a borrowed page entry, or a texture id when the
    // entries are owned. A borrowed frame without an entry gives 0, not -1.
    if (!ownsEntries)
        return reinterpret_cast<intptr_t>(Entry(frame));
    return static_cast<size_t>(frame) < textures.size() ? textures[frame] : -1;
}

bool CSprite::LoadFromImage(const uint32_t* argb, int w, int h, int frames, bool precise_, bool transparent_,
                            bool smooth_, int xorigin, int yorigin, bool keepAlpha)
{
    Clear();
    if (argb == nullptr || w <= 0 || h <= 0)
        return false;
    transparent = transparent_;
    smooth = smooth_;
    if (frames < 1)
        frames = 1;
    // At most one frame per pixel column, so the frame width is at least 1.
    if (frames > w)
        frames = w;
    // Fails before any pixels are copied, leaving the sprite as Clear made it.
    if (!Sprite_FrameSidesFit(w / frames, h))
        return false;
    frameCount = frames;
    // Frames lie side by side and the division drops the rest: 100 pixels in 3 frames gives strips
    // of 33 starting at 0, 33 and 66, and the last column is unused.
    width = w / frames;
    height = h;
    CBitmap32 whole;
    // With keepAlpha the transparent and smooth settings stay on the sprite but are not passed to
    // the bitmap.
    if (keepAlpha)
        whole.InitFromPixels(argb, w, h, false, false, true);
    else
        whole.InitFromPixels(argb, w, h, transparent, smooth, false);
    for (int i = 0; i < frames; ++i) {
        bitmaps.push_back(std::make_unique<CBitmap32>());
        bitmaps.back()->InitPart(whole, i * width, 0, width, height);
    }
    xOrigin = xorigin;
    yOrigin = yorigin;
    bboxMode = 0;
    preload = true;
    precise = precise_;
    // Comes last, once the bitmaps and the box and mask settings are in place.
    FramesChanged();
    return true;
}

void CSprite::FramesChanged()
{
    // Call this after changing bitmaps. Textures go first because the entries copy their ids; with
    // borrowed entries these two steps change nothing.
    CreateTextures();
    MakeTexturePageEntries();
    ComputeBoundingBox();
    BuildPreciseMasks();
}
