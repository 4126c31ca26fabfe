// Fonts made from sprites: one glyph per frame, measured from the frames'
// used columns when proportional, drawn through the sprite.
#include "resources/fonts/font_sprite.h"

#include <algorithm>
#include <cmath>

#include "core/colour.h"
#include "core/utf8.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "resources/vector/vector_data.h"

namespace {

// Columns [left, right) of a frame that hold something.
void FrameColumns(const CSprite& s, int frame, int* left, int* right)
{
    *left = 0;
    *right = s.width;
    // A frame with a page entry it does not own is measured by its target rectangle: targetX 3 and
    // targetWidth 10 give columns 3 to 13. A missing entry falls through to the cases below, and
    // if none applies the full sprite width stands.
    if (!s.ownsEntries && static_cast<size_t>(frame) < s.entries.size() && s.entries[frame] != nullptr) {
        *left = s.entries[frame]->targetX;
        *right = *left + s.entries[frame]->targetWidth;
        return;
    }
    if (s.kind == SPRITE_VECTOR) {
        // A vector frame's stored bounds, held to the range glyph metrics keep.
        if (s.vector != nullptr && static_cast<size_t>(frame) < s.vector->timeline.frames.size()) {
            const VectorFrame& f = s.vector->timeline.frames[frame];
            *left = std::clamp(f.xmin, -32768, 32767);
            *right = std::clamp(f.xmax, -32768, 32767);
        }
        return;
    }
    if (static_cast<size_t>(frame) < s.bitmaps.size()) {
        BitmapRect r = s.bitmaps[frame]->GetOpaqueBounds();
        // The bounds include their right column, hence the added one. A left beyond the right
        // means that no opaque column was found, and the frame then keeps its full width.
        if (r.left <= r.right) {
            *left = r.left;
            *right = r.right + 1;
        }
    }
}

std::vector<uint32_t> Decode(const char* text)
{
    std::vector<uint32_t> out;
    // The decoder gets the pointer's address and moves it past each character. A null text gives
    // an empty list.
    for (const char* p = text; p != nullptr && *p != '\0';)
        out.push_back(UTF8_DecodeFull(&p));
    return out;
}

// Gives one character per frame: first 65 and three frames yield 65, 66 and 67, or the map's
// entries at those places. A missing sprite yields none.
std::vector<uint32_t> Run(int sprite, int first, bool throughMap)
{
    std::vector<uint32_t> out;
    CSprite* s = Sprite_Get(sprite);
    for (int i = 0; s != nullptr && i < s->frameCount; ++i)
        out.push_back(throughMap ? Font_CharMap(first + i) : static_cast<uint32_t>(first + i));
    return out;
}

std::unique_ptr<CFontCV> Make(int sprite, const std::vector<uint32_t>& characters, bool proportional, int separation)
{
    auto font = std::make_unique<CFontCV>();
    font->CreateFromSprite(sprite, characters, proportional, separation);
    return font;
}

}  // namespace

void CFontCV::CreateFromSprite(int sprite, const std::vector<uint32_t>& characters, bool proportional, int separation)
{
    // Clearing comes before the lookup, so a missing sprite leaves an empty font and not the
    // previous glyphs.
    Clear();
    CSprite* s = Sprite_Get(sprite);
    if (s == nullptr)
        return;
    sourceSprite = sprite;
    // Pairs characters with frames and drops whatever is left over on either side. A negative
    // frame count is raised to 0 first, since as a size_t it would become huge.
    size_t n = std::min(characters.size(), static_cast<size_t>(std::max(0, s->frameCount)));
    bool hasSpace = std::find(characters.begin(), characters.end(), 32u) != characters.end();
    for (size_t j = 0; j < n; ++j) {
        FontGlyph g;
        g.character = characters[j];
        // Storing the frame number in the glyph keeps it tied to its frame after the sort below
        // reorders the list.
        g.width = static_cast<int16_t>(j);
        g.height = static_cast<int16_t>(s->height);
        if (proportional) {
            int left = 0, right = 0;
            FrameColumns(*s, static_cast<int>(j), &left, &right);
            // The advance covers just the used columns, and the negative offset pulls the first of
            // them back to the pen. Columns 3 to 13 with a separation of 2 give a shift of 12 and
            // an offset of -3.
            g.shift = static_cast<int16_t>(right - left + separation);
            g.offset = static_cast<int16_t>(-left);
        } else {
            // Without proportional spacing the glyphs all advance by the full sprite width plus
            // the separation, and the offset stays 0.
            g.shift = static_cast<int16_t>(s->width + separation);
        }
        glyphs.push_back(g);
    }
    if (!hasSpace) {
        // The added space advances as far as the widest glyph.
        int widest = -999;
        for (const FontGlyph& g : glyphs)
            if (g.character != 32)
                widest = std::max<int>(widest, g.shift);
        FontGlyph space;
        space.character = 32;
        // This frame number need not exist in the sprite; it does no harm because
        // Font_DrawSpriteLine skips character 32 when drawing.
        space.width = static_cast<int16_t>(glyphs.size());
        space.height = static_cast<int16_t>(s->height);
        space.shift = static_cast<int16_t>(widest);
        glyphs.push_back(space);
    }
    lineHeight = s->height;
    // FindGlyph searches by halves and needs this order; the stable sort keeps repeated characters
    // in the order they were listed.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    first = glyphs.empty() ? 0 : static_cast<int>(glyphs.front().character);
    // Derived from the glyph count, not from the highest character: a space, A and Z give first 32
    // and last 35.
    last = first + static_cast<int>(glyphs.size());
}

int Font_AddSprite(int sprite, int first, bool proportional, int separation)
{
    // Tested before anything is built, because CreateFromSprite reports no failure and an empty
    // font would otherwise take up a slot.
    if (!Sprite_Exists(sprite))
        return -1;
    return Font_Append(Make(sprite, Run(sprite, first, true), proportional, separation));
}

int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation)
{
    if (!Sprite_Exists(sprite))
        return -1;
    return Font_Append(Make(sprite, Decode(characters), proportional, separation));
}

bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation)
{
    // The index needs to be in range but the slot need not hold a font, so a deleted slot can be
    // filled again. A failure here leaves the old font in place.
    if (index < 0 || index >= Font_Count() || !Sprite_Exists(sprite))
        return false;
    return Font_Put(index, Make(sprite, Run(sprite, first, false), proportional, separation));
}

bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation)
{
    if (index < 0 || index >= Font_Count() || !Sprite_Exists(sprite))
        return false;
    return Font_Put(index, Make(sprite, Decode(characters), proportional, separation));
}

void Font_DrawSpriteLine(CFontCV& font, float x, float y, const uint32_t* text, int n, float xs, float ys,
                         float angle, const int (&c)[4], bool gradient, float alpha)
{
    // The sprite is looked up by id on each call and not kept by the font, so if the lookup fails
    // at draw time the line is simply not drawn.
    CSprite* sprite = Sprite_Get(font.sourceSprite);
    if (sprite == nullptr || n <= 0)
        return;
    bool turn = std::fabs(angle) >= 0.001f;
    float r = turn ? angle * 0.017453292f : 0.0f;
    float cs = std::cos(r), sn = std::sin(r);
    // The width is needed only to place the gradient, so one-colour lines skip the extra pass over
    // the text.
    float width = gradient ? static_cast<float>(font.TextWidth(text, n)) : 0.0f;
    float done = 0.0f;
    for (int i = 0; i < n; ++i) {
        const FontGlyph* g = text[i] != 0 ? font.FindGlyph(text[i]) : nullptr;
        if (g == nullptr)
            continue;
        // A space draws nothing, even when a frame was assigned to it, but it still moves the pen
        // and the gradient below.
        if (g->character != 32) {
            // The offset is scaled and turned with the line, so it shifts the glyph along the text
            // direction and not along the screen's x axis.
            float gx = x + cs * g->offset * xs, gy = y - sn * g->offset * xs;
            if (gradient) {
                // The fractions use unscaled shifts, like the measured width. With three shifts of
                // 10, the middle glyph covers one third to two thirds of the gradient.
                float t0 = width != 0.0f ? done / width : 0.0f;
                float t1 = width != 0.0f ? (done + g->shift) / width : 0.0f;
                auto merge = [](int a, int b, float t) {
                    return static_cast<int>(Colour_Merge(static_cast<uint32_t>(a), static_cast<uint32_t>(b), t));
                };
                // Draws the whole frame, the width field giving its number. The merged colours go
                // in the order top left, top right, bottom right, bottom left.
                sprite->DrawGeneral(g->width, 0, 0, static_cast<float>(sprite->width),
                                    static_cast<float>(sprite->height), gx, gy, xs, ys, angle, merge(c[0], c[1], t0),
                                    merge(c[0], c[1], t1), merge(c[3], c[2], t1), merge(c[3], c[2], t0), alpha);
            } else {
                sprite->DrawExt(g->width, gx, gy, xs, ys, angle, c[0], alpha);
            }
        }
        done += g->shift;
        x += cs * g->shift * xs;
        y -= sn * g->shift * xs;
    }
}
