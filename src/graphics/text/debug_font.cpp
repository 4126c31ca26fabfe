// The built-in bitmap font: 5 x 9 glyphs drawn in 16 x 16 cells of a
// 256 x 128 texture, and the overlay's printers over it.
#include "graphics/text/debug_font.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "graphics/texture_table.h"

namespace {

// Draws text with a bitmap font built into the program, one textured quad for each visible glyph.
// DebugFont_Pixels paints the glyph rows into an atlas laid out by a constant table, and
// DebugFont_Texture uploads it on first need and again when the old texture can no longer serve.
// The printers format into a fixed buffer and end in DebugFont_DrawGlyphs, with outlines drawn
// first so that the text lies on top. Measuring and drawing take their widths from the same table,
// which keeps centring and wrapping in line with what appears.
constexpr int kGlyphCount = kDebugFontLast - kDebugFontFirst + 1;
constexpr int kCell = 16, kColumns = kDebugFontTextureWidth / kCell;
constexpr int kGlyphWidth = 6, kGlyphHeight = 11;  // 5 x 9 drawn, 1 pixel of space
constexpr int kRows = 9;
constexpr float kGlyphDepth = 0.7f;
constexpr size_t kFormatBuffer = 2048;

const uint8_t kGlyphRows[kGlyphCount][kRows] = {
#include "graphics/text/debug_font_glyphs.inc"
};

// Cells fill the texture row by row. With 16 columns, glyph 20 lies in column 4 of row 1, at (64,
// 16); the largest u is 240, so it fits the byte.
struct GlyphTable {
    DebugFontGlyph glyphs[kGlyphCount];
    GlyphTable()
    {
        for (int k = 0; k < kGlyphCount; ++k)
            glyphs[k] = {static_cast<uint8_t>((k % kColumns) * kCell), static_cast<uint8_t>((k / kColumns) * kCell),
                         kGlyphWidth, kGlyphHeight};
    }
};
const GlyphTable kTable;

// The id counts only together with the table generation it was made in, because an emptied table
// may give the same number to another texture.
struct FontTexture {
    int id = -1;
    uint32_t generation = 0;
    bool withDevice = false;  // made on an installed device, not the null one
};
FontTexture s_texture;

// Engine 0xAABBGGRR to device 0xAARRGGBB.
uint32_t DeviceOrder(uint32_t c) { return GR_ToDeviceColour(c, c >> 24); }

// A character outside the font counts as zero wide.
int GlyphWidth(unsigned char c)
{
    const DebugFontGlyph* g = DebugFont_Glyph(c);
    return g != nullptr ? g->width : 0;
}

int BackBufferWidth()
{
    int w = 0, h = 0;
    Render_Device().GetBackBufferSize(&w, &h);
    return w;
}

// The text in the outline colour at four offsets from (x, y).
void DrawOutlined(float x, float y, uint32_t outline, const char* text, int n, const float (*offsets)[2])
{
    for (int i = 0; i < 4; ++i)
        DebugFont_DrawGlyphs(x + offsets[i][0], y + offsets[i][1], 1.0f, 1.0f, outline, text, n);
}

// A printer's text, formatted into a 2048-byte buffer.
struct Formatted {
    char text[kFormatBuffer];
    // This is a limit for the readers, not the length of the text. Formatting cuts at 2047
    // characters and always ends the text, and measuring and drawing stop at that end.
    int n = static_cast<int>(kFormatBuffer);
    Formatted(const char* format, va_list ap) { std::vsnprintf(text, sizeof text, format, ap); }
};

constexpr float kDiagonal[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
// The wrapped printer's outline reaches two pixels below.
constexpr float kWrapped[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 2}};

}  // namespace

// Callers must pass a character as an unsigned byte, since a negative char would turn into a huge
// number and find no glyph.
const DebugFontGlyph* DebugFont_Glyph(uint32_t c)
{
    if (c < static_cast<uint32_t>(kDebugFontFirst) || c > static_cast<uint32_t>(kDebugFontLast))
        return nullptr;
    return &kTable.glyphs[c - kDebugFontFirst];
}

std::vector<uint32_t> DebugFont_Pixels()
{
    // Unset pixels are white with zero alpha, so mixing neighbouring pixels changes the opacity
    // and not the colour.
    std::vector<uint32_t> pixels(static_cast<size_t>(kDebugFontTextureWidth) * kDebugFontTextureHeight, 0x00FFFFFFu);
    for (int k = 0; k < kGlyphCount; ++k) {
        const DebugFontGlyph& g = kTable.glyphs[k];
        // Bit 4 is the leftmost column, so a row value of 0x11 sets columns 0 and 4. Rows start
        // one pixel below the cell's top.
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < 5; ++col)
                if ((kGlyphRows[k][row] >> (4 - col)) & 1)
                    pixels[static_cast<size_t>(g.v + 1 + row) * kDebugFontTextureWidth + g.u + col] = 0xFFFFFFFFu;
    }
    return pixels;
}

// Eleven pixels of glyph and two of spacing give 13.
int DebugFont_LineHeight() { return DebugFont_Glyph(64)->height + 2; }

DeviceTexture* DebugFont_Texture()
{
    bool live = s_texture.id >= 0 && s_texture.generation == TextureTable_Generation() && TextureTable_Exists(s_texture.id);
    // Made again when the table was emptied under it, or once a device
    // exists for a texture made without one.
    if (live && !s_texture.withDevice && !Render_IsNullDevice()) {
        TextureTable_Free(s_texture.id);
        live = false;
    }
    if (!live) {
        std::vector<uint32_t> pixels = DebugFont_Pixels();
        s_texture.id = TextureTable_CreateFromPixels(kDebugFontTextureWidth, kDebugFontTextureHeight, pixels.data());
        s_texture.generation = TextureTable_Generation();
        s_texture.withDevice = !Render_IsNullDevice();
    }
    return s_texture.id >= 0 ? TextureTable_Device(s_texture.id) : nullptr;
}

void DebugFont_Free()
{
    // After the table was emptied the id may belong to something else, so it is then forgotten
    // without being freed.
    if (s_texture.id >= 0 && s_texture.generation == TextureTable_Generation())
        TextureTable_Free(s_texture.id);
    s_texture.id = -1;
}

int DebugFont_DrawGlyphs(float x, float y, float xscale, float yscale, uint32_t colour, const char* text, int maxChars)
{
    if (text == nullptr)
        return 0;
    // The count ends at the text's own end or at maxChars, whichever comes first; a negative
    // maxChars draws nothing.
    int n = static_cast<int>(std::min(static_cast<size_t>(std::max(maxChars, 0)), std::strlen(text)));
    DeviceTexture* texture = DebugFont_Texture();
    uint32_t c = DeviceOrder(colour);
    // The start is cut to whole pixels, which keeps the unscaled glyphs on the pixel grid.
    float pen = static_cast<float>(static_cast<int>(x));
    float top = static_cast<float>(static_cast<int>(y));
    // A glyph is two triangles, six vertices, and a long text is split into batches; the pen
    // carries over from one to the next.
    int perBatch = GetMaxBatchVertices() / 6;
    for (int first = 0; first < n; first += perBatch) {
        int count = std::min(perBatch, n - first);
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, count * 6));
        int used = 0;
        for (int i = first; i < first + count; ++i) {
            auto ch = static_cast<unsigned char>(text[i]);
            if (ch == '\t') {
                // A tab moves to the next multiple of 64 on the screen, not relative to the start:
                // 70 goes to 128, and 128 stays where it is.
                pen = static_cast<float>(static_cast<int>((pen + 63.0f) / 64.0f) * 64);
                continue;
            }
            const DebugFontGlyph* g = DebugFont_Glyph(ch);
            if (g == nullptr)
                continue;
            float w = static_cast<float>(g->width) * xscale;
            // A blank moves the pen but takes no quad.
            if (ch != ' ') {
                float x1 = pen + w, y1 = top + static_cast<float>(g->height) * yscale;
                float u0 = static_cast<float>(g->u) / kDebugFontTextureWidth;
                float u1 = static_cast<float>(g->u + g->width) / kDebugFontTextureWidth;
                float v0 = static_cast<float>(g->v) / kDebugFontTextureHeight;
                float v1 = static_cast<float>(g->v + g->height) / kDebugFontTextureHeight;
                // `used` counts the quads written, not the characters read, so the quads lie
                // without gaps.
                VertexPosColourUV* q = v + used * 6;
                q[0] = {pen, top, kGlyphDepth, c, u0, v0};
                q[1] = {x1, top, kGlyphDepth, c, u1, v0};
                q[2] = {x1, y1, kGlyphDepth, c, u1, v1};
                q[3] = q[2];
                q[4] = {pen, y1, kGlyphDepth, c, u0, v1};
                q[5] = q[0];
                ++used;
            }
            pen += w;
        }
        // The batch was sized for a quad per character; blanks, tabs and characters without a
        // glyph leave room at its end, which is given back here.
        TrimBatchVertices((count - used) * 6);
    }
    return static_cast<int>(pen - x);
}

int DebugFont_TextWidth(const char* text, int n)
{
    int width = 0;
    for (int i = 0; i < n && text[i] != '\0'; ++i)
        width += GlyphWidth(static_cast<unsigned char>(text[i]));
    return width;
}

int DebugFont_Print(float x, float y, uint32_t colour, const char* format, ...)
{
    if (format == nullptr)
        return 0;
    va_list ap;
    va_start(ap, format);
    Formatted f(format, ap);
    va_end(ap);
    return DebugFont_DrawGlyphs(x, y, 1.0f, 1.0f, colour, f.text, f.n);
}

int DebugFont_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    if (format == nullptr)
        return 0;
    va_list ap;
    va_start(ap, format);
    Formatted f(format, ap);
    va_end(ap);
    DrawOutlined(x, y, outline, f.text, f.n, kDiagonal);
    // The two extra pixels are the outline's reach of one on either side.
    return DebugFont_DrawGlyphs(x, y, 1.0f, 1.0f, colour, f.text, f.n) + 2;
}

int DebugFont_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
{
    if (format == nullptr)
        return 0;
    va_list ap;
    va_start(ap, format);
    Formatted f(format, ap);
    va_end(ap);
    // Ten glyphs measure 60, so in a width of 200 x is 70.5, which drawing cuts to 70.
    float x = (width + 1.0f - static_cast<float>(DebugFont_TextWidth(f.text, f.n))) * 0.5f;
    return DebugFont_DrawGlyphs(x, y, 1.0f, 1.0f, colour, f.text, f.n);
}

int DebugFont_PrintCentredOutlined(float y, uint32_t outline, uint32_t colour, const char* text)
{
    if (text == nullptr)
        return 0;
    int x = (BackBufferWidth() - DebugFont_TextWidth(text, static_cast<int>(kFormatBuffer)) + 1) / 2;
    // Passing the text through "%s" keeps any percent sign in it from being read as a format.
    return DebugFont_PrintOutlined(static_cast<float>(x), y, outline, colour, "%s", text);
}

// Each pass of the loop cuts off and draws one line. The result is the width of the last line, or
// 0 when nothing but blanks and line breaks remained.
int DebugFont_PrintWrapped(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...)
{
    if (format == nullptr)
        return 0;
    va_list ap;
    va_start(ap, format);
    Formatted f(format, ap);
    va_end(ap);
    int maximum = BackBufferWidth() - 4;
    int lineHeight = DebugFont_LineHeight();
    const char* p = f.text;
    for (;;) {
        // Leading blanks and line breaks are dropped, so several breaks in a row leave no empty
        // line.
        while (*p == ' ' || *p == '\n')
            ++p;
        const char* start = p;
        const char* end = p;
        int width = 0;
        // Where the line would be cut: just past the last blank that followed
        // a non-blank character, and the width up to it.
        const char* cut = nullptr;
        int cutWidth = 0;
        while (*end != '\0' && *end != '\n') {
            int w = GlyphWidth(static_cast<unsigned char>(*end));
            // With a maximum of 60, "hello world" overflows at the "d" (60 + 6), goes back to the
            // blank after "hello" and draws 30 pixels; the next pass starts at "world". A word
            // without an earlier blank is split where it overflows.
            if (width + w > maximum) {
                if (cut != nullptr) {
                    end = cut;
                    width = cutWidth;
                } else if (end == start) {
                    // Not even one glyph fits: it takes the line alone.
                    width += w;
                    ++end;
                }
                break;
            }
            // Only the first blank of a run is taken as the cut, so the blanks there are neither
            // drawn nor counted when the line is centred.
            if (*end == ' ' && end > start && end[-1] != ' ') {
                cut = end;
                cutWidth = width;
            }
            width += w;
            ++end;
        }
        if (width == 0)
            return 0;
        int lineX = x == kDebugFontCentre ? (maximum - width) / 2 : x;
        int n = static_cast<int>(end - start);
        float fx = static_cast<float>(lineX), fy = static_cast<float>(y);
        if (outline != 0)
            DrawOutlined(fx, fy, outline, start, n, kWrapped);
        DebugFont_DrawGlyphs(fx, fy, 1.0f, 1.0f, colour, start, n);
        if (*end == '\0')
            return width;
        y += lineHeight;
        // The next pass resumes at the character that ended this line, and its opening loop skips
        // it if it is a blank or a line break.
        p = end;
    }
}
