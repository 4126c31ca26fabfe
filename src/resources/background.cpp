// Background records, their drawing and the background registry.
#include "resources/background.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/byte_view.h"
#include "graphics/draw_state.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_pages.h"
#include "graphics/textured_quad.h"

namespace {

// Holds every background in a vector of slots addressed by index, and draws them. Background_Load
// makes one slot for each chunk entry and lets LoadFromChunk fill it; run-time code adds slots at
// the end. The draw methods convert colour and alpha with Device and end in DrawQuad, except
// DrawTiled, which calls the tiling functions directly. Package backgrounds keep pointers into the
// loaded image (pageEntry, frameTable), so that memory must outlive them. Slots own their
// background through a pointer, so a CBackground stays at its address when the vector grows.
struct Slot {
    std::unique_ptr<CBackground> background;
    std::string name;
    bool named = false;
};
// Never destroyed at exit: a background's destructor frees its texture
// through the texture table and the device, which may be gone by then.
// Background_Free empties it.
std::vector<Slot>& s_slots = *new std::vector<Slot>();

// Pi rounded to a 32-bit float but held as a double, so 180 degrees comes out as exactly the
// single-precision pi.
constexpr double kPi32 = 3.1415927410125732;

float Radians(float degrees) { return static_cast<float>(degrees * kPi32 / 180.0); }

uint32_t Device(int32_t colour, float alpha)
{
    return GR_ToDeviceColour(static_cast<uint32_t>(colour), GR_AlphaToByte(alpha));
}

}  // namespace

void CBackground::Clear()
{
    // The texture has to go before the assignment below, which resets textureId to -1 and so loses
    // the handle. The bitmap is released by that assignment too, while pageEntry and frameTable
    // are merely forgotten, as they belong to the package image.
    if (textureId >= 0)
        GR_Texture_Free(textureId);
    *this = CBackground();
}

// Reads the record in stages, checking the length before each: 20 bytes for all packages, 24 to
// see the record's own version, 64 for the tile fields, then the frame table. A false return can
// leave fields half filled, so the caller must drop the object, as Background_Load does.
bool CBackground::LoadFromChunk(const uint8_t* image, uint64_t imageSize, uint32_t offset, int32_t headerMajor)
{
    Clear();
    ByteView view{image, imageSize};
    if (!view.Has(offset, 20))
        return false;
    transparent = view.U32(offset + 4ull) != 0;
    smooth = view.U32(offset + 8ull) != 0;
    preload = view.U32(offset + 12ull) != 0;
    uint32_t entry = view.U32(offset + 16ull);
    // Offset 0 means no page entry: the background is still valid, but its width and height stay
    // 0.
    if (entry != 0) {
        if (!view.Has(entry, sizeof(TexturePageEntry)))
            return false;
        pageEntry = reinterpret_cast<const TexturePageEntry*>(image + entry);
        width = pageEntry->frameWidth;
        height = pageEntry->frameHeight;
    }
    if (headerMajor < 2)
        return true;
    if (!view.Has(offset, 24))
        return false;
    // A record of version below 2 ends here with its tile fields at the zeros Clear gave them.
    if (view.U32(offset + 20ull) < 2)
        return true;
    if (!view.Has(offset, 64))
        return false;
    int32_t values[7];
    for (int i = 0; i < 7; ++i)
        values[i] = static_cast<int32_t>(view.U32(offset + 24ull + 4ull * i));
    tileWidth = values[0];
    tileHeight = values[1];
    borderX = values[2];
    borderY = values[3];
    columns = values[4];
    framesPerTile = values[5];
    tileCount = values[6];
    // Copied byte by byte because the record need not sit on an 8-byte boundary. The seven values
    // above end at byte 52, so bytes 52 to 55 are skipped.
    std::memcpy(&frameLength, image + offset + 56, 8);
    // The frame table must lie inside the image.
    uint64_t cells = static_cast<uint64_t>(tileCount < 0 ? 0 : tileCount) * static_cast<uint64_t>(framesPerTile < 0 ? 0 : framesPerTile);
    // With 3 tiles of 2 frames the table is 6 entries or 24 bytes, so the record needs 88 bytes in
    // all. Two counts below 2^31 multiplied together and by 4 still fit in 64 bits, so the product
    // cannot wrap to a small size.
    if (tileCount < 0 || framesPerTile < 0 || !view.Has(offset + 64ull, cells * 4))
        return false;
    frameTable = reinterpret_cast<const uint32_t*>(image + offset + 64);
    return true;
}

void CBackground::DrawQuad(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool cornerIds) const
{
    // A page entry takes precedence over an own texture, so CopyFromTexturePage must drop the
    // entry for its new texture to be drawn.
    if (pageEntry != nullptr) {
        const TexturePageEntry& e = *pageEntry;
        int texture = e.texturePage;
        int tw = 0, th = 0;
        if (!GR_Texture_GetSize(texture, &tw, &th))
            return;
        // Clip the part to the placed (trimmed) rectangle, then map it onto
        // the page's source rectangle.
        float tx = e.targetX, ty = e.targetY;
        float tWidth = e.targetWidth, tHeight = e.targetHeight;
        // These sizes are divisors further down (kx, ky and the scales divided by them), so zero
        // must be turned away here.
        if (tWidth <= 0 || tHeight <= 0 || e.sourceWidth <= 0 || e.sourceHeight <= 0)
            return;
        // Worked case: a 100 x 80 image placed at (10, 5) with size 40 x 30 and drawn whole gives
        // l = 10, t = 5, r = 50, b = 35.
        float l = std::fmax(left, tx), t = std::fmax(top, ty);
        float r = std::fmin(left + w, tx + tWidth), b = std::fmin(top + h, ty + tHeight);
        if (r <= l || b <= t)
            return;
        // The clipped part's corner, turned with the whole part about (x, y).
        float dx = (l - left) * xscale, dy = (t - top) * yscale;
        // At an angle of 90 degrees an offset of dx = 10, dy = 0 lands at (x, y - 10). Without
        // this turn a trimmed image would rotate about its trimmed corner and drift away from (x,
        // y).
        float c = std::cos(angle), s = std::sin(angle);
        float px = x + dx * c + dy * s, py = y - dx * s + dy * c;
        // Page texels per image pixel (1 unless the page holds it resized).
        float kx = e.sourceWidth / tWidth, ky = e.sourceHeight / tHeight;
        // The part is measured in page texels and the scale is divided by the same factor, so the
        // drawn size is unchanged: 40 image pixels stored as 20 texels give kx = 0.5, and 20
        // texels at scale xscale / 0.5 cover 40 * xscale again.
        if (VertexPosColourUV* v = TexQuad_Draw(GR_Texture_GetDevice(texture), tw, th, e.sourceX + (l - tx) * kx,
                                                e.sourceY + (t - ty) * ky, (r - l) * kx, (b - t) * ky, px, py,
                                                xscale / kx, yscale / ky, angle, c1, c2, c3, c4))
            GR_MarkCornerIds(v);
        return;
    }
    int tw = 0, th = 0;
    if (!GR_Texture_GetSize(textureId, &tw, &th))
        return;
    VertexPosColourUV* v =
        TexQuad_Draw(GR_Texture_GetDevice(textureId), tw, th, left, top, w, h, x, y, xscale, yscale, angle, c1, c2, c3, c4);
    if (v != nullptr && cornerIds)
        GR_MarkCornerIds(v);
}

void CBackground::Draw(float x, float y, float alpha) const
{
    // White leaves the texture's own colours untinted; only alpha varies.
    uint32_t c = Device(0xFFFFFF, alpha);
    DrawQuad(0, 0, static_cast<float>(width), static_cast<float>(height), x, y, 1, 1, 0, c, c, c, c, true);
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float rotation, int32_t colour, float alpha) const
{
    uint32_t c = Device(colour, alpha);
    DrawQuad(0, 0, static_cast<float>(width), static_cast<float>(height), x, y, xscale, yscale, Radians(rotation), c, c,
             c, c);
}

void CBackground::DrawStretched(float x, float y, float w, float h, int32_t colour, float alpha) const
{
    // Also keeps the divisions below from dividing by a zero width or height, as an empty
    // background has.
    if (w <= 0 || h <= 0 || width <= 0 || height <= 0)
        return;
    // The target size becomes a scale: a 64 pixel wide image stretched to 160 is drawn at 2.5.
    DrawExt(x, y, w / width, h / height, 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                           int32_t colour, float alpha) const
{
    uint32_t c = Device(colour, alpha);
    DrawQuad(left, top, w, h, x, y, xscale, yscale, 0, c, c, c, c);
}

void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float rotation, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const
{
    DrawQuad(left, top, w, h, x, y, xscale, yscale, Radians(rotation), Device(c1, alpha), Device(c2, alpha),
             Device(c3, alpha), Device(c4, alpha));
}

// The image repeated from (x, y): a package image over the current view, a
// run-time one over the given area. Scales below 1/10000 (negative ones
// included) and tiles smaller than a pixel draw nothing.
void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                            float areaWidth, float areaHeight, int32_t colour, float alpha) const
{
    // The cast only satisfies the tiling function's non-const parameter; pageEntry points into the
    // package image.
    if (pageEntry != nullptr)
        GR_Texture_DrawEntryTiled(const_cast<TexturePageEntry*>(pageEntry), 0, 0, x, y, xscale, yscale, htiled, vtiled,
                                  left, top, areaWidth, areaHeight, colour, alpha);
    else
        GR_Texture_DrawTiled(textureId, 0, 0, x, y, xscale, yscale, htiled, vtiled, left, top, areaWidth, areaHeight,
                             colour, alpha);
}

// ---- Registry -------------------------------------------------------------------

void Background_Init() { s_slots.clear(); }

// The payload is a count followed by that many 32-bit offsets into the image. Loading is all or
// nothing: a bad entry empties the registry again and leaves its reason in `error`, which must not
// be null.
bool Background_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                     int32_t headerMajor, std::string* error)
{
    s_slots.clear();
    ByteView list{payload, length};
    if (length < 4) {
        *error = "chunk BGND is too short";
        return false;
    }
    uint32_t count = list.U32(0);
    // Dividing the length keeps the test free of overflow: a 20 byte chunk has room for at most 4
    // offsets.
    if (count > (length - 4) / 4) {
        *error = "chunk BGND: the background list runs past the chunk";
        return false;
    }
    ByteView view{image, imageSize};
    s_slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = list.U32(4 + 4ull * i);
        // A zero offset leaves an empty slot, so the backgrounds after it keep their indices.
        if (offset == 0)
            continue;
        auto b = std::make_unique<CBackground>();
        if (!b->LoadFromChunk(image, imageSize, offset, headerMajor)) {
            *error = "chunk BGND: background " + std::to_string(i) + " lies outside the file";
            s_slots.clear();
            return false;
        }
        // The name offset is the record's first field; LoadFromChunk has already checked that
        // these bytes exist.
        uint32_t nameOffset = view.U32(offset);
        std::string name;
        if (nameOffset != 0) {
            if (nameOffset >= imageSize) {
                *error = "chunk BGND: the name of background " + std::to_string(i) + " lies outside the file";
                s_slots.clear();
                return false;
            }
            const char* text = reinterpret_cast<const char*>(image + nameOffset);
            // The length is capped at the end of the image, so a name without a terminator cannot
            // be read past it.
            name.assign(text, strnlen(text, imageSize - nameOffset));
        }
        s_slots[i].background = std::move(b);
        s_slots[i].name = name;
        s_slots[i].named = true;
    }
    return true;
}

int32_t Background_Count() { return static_cast<int32_t>(s_slots.size()); }

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

CBackground* Background_Get(int32_t index)
{
    return index >= 0 && index < Background_Count() ? s_slots[index].background.get() : nullptr;
}

// The pointer belongs to the slot and lasts only until the registry changes. A background that
// Background_GetOrCreate put into an empty slot has no name and reports "<undefined>".
const char* Background_GetName(int32_t index)
{
    return Background_Exists(index) && s_slots[index].named ? s_slots[index].name.c_str() : "<undefined>";
}

int32_t Background_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // When two backgrounds share a name, the lowest index wins.
    for (size_t i = 0; i < s_slots.size(); ++i)
        if (s_slots[i].background != nullptr && s_slots[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Background_AddNew()
{
    Slot slot;
    slot.background = std::make_unique<CBackground>();
    // The size before the push is the new index: with 5 slots present the name is
    // "__newbackground5" and 5 is returned.
    slot.name = "__newbackground" + std::to_string(s_slots.size());
    slot.named = true;
    s_slots.push_back(std::move(slot));
    return static_cast<int32_t>(s_slots.size()) - 1;
}

CBackground* Background_GetOrCreate(int32_t index)
{
    if (index < 0 || index >= Background_Count())
        return nullptr;
    if (s_slots[index].background == nullptr)
        s_slots[index].background = std::make_unique<CBackground>();
    return s_slots[index].background.get();
}

// Meant to directly follow the Background_AddNew it undoes, since it removes whichever slot is
// last. The next add then gets the same index.
void Background_WithdrawLast()
{
    if (s_slots.empty())
        return;
    if (s_slots.back().background != nullptr)
        s_slots.back().background->Clear();
    s_slots.pop_back();
}

bool Background_Delete(int32_t index)
{
    CBackground* b = Background_Get(index);
    if (b == nullptr)
        return false;
    // Clear comes before the reset because CBackground declares no destructor of its own: it is
    // Clear that frees the texture.
    b->Clear();
    // The slot itself stays in the vector, so later backgrounds are not renumbered.
    s_slots[index].background.reset();
    s_slots[index].name.clear();
    s_slots[index].named = false;
    return true;
}

void Background_InitTextures()
{
    for (Slot& s : s_slots)
        if (s.background != nullptr)
            s.background->CreateTexture();
}

void Background_Free()
{
    // Textures are released first, while the slots still hold their handles; clearing the vector
    // alone would lose them.
    for (Slot& s : s_slots)
        if (s.background != nullptr)
            s.background->Clear();
    s_slots.clear();
}
