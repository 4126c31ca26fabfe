#include "platform/sdl2/dialog_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelSize = 14;

struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

struct DialogFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascender = 0, lineHeight = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;

    const Glyph& Get(uint32_t codepoint)
    {
        auto found = glyphs.find(codepoint);
        if (found != glyphs.end())
            return found->second;
        Glyph g;
        if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            g.advance = static_cast<int>(slot->advance.x >> 6);
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            for (int row = 0; row < g.rows; ++row)
                std::copy_n(slot->bitmap.buffer + row * slot->bitmap.pitch, g.width, g.coverage.begin() + row * g.width);
        }
        return glyphs.emplace(codepoint, std::move(g)).first->second;
    }
};

// Kept for the whole run: dialogs come and go, the font stays loaded.
DialogFont* LoadFont()
{
    auto* font = new DialogFont;
    if (FT_Init_FreeType(&font->library) != 0)
        return nullptr;
    if (FT_New_Face(font->library, kFontPath, 0, &font->face) != 0 || FT_Set_Pixel_Sizes(font->face, 0, kPixelSize) != 0)
        return nullptr;
    font->ascender = static_cast<int>(font->face->size->metrics.ascender >> 6);
    font->lineHeight = static_cast<int>(font->face->size->metrics.height >> 6);
    return font;
}

DialogFont* Font()
{
    static DialogFont* s_font = LoadFont();
    return s_font;
}

}  // namespace

uint32_t Utf8_Next(const std::string& text, size_t* at)
{
    auto c = static_cast<unsigned char>(text[*at]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    size_t i = *at + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            *at += 1;
            return c;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    *at = i;
    return cp;
}

size_t Utf8_Previous(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    size_t i = at - 1;
    while (i > 0 && at - i < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

bool DialogFont_Load() { return Font() != nullptr; }

int DialogFont_LineHeight() { return Font() != nullptr ? Font()->lineHeight : 16; }

int DialogFont_Width(const std::string& utf8)
{
    if (Font() == nullptr)
        return 0;
    int width = 0;
    for (size_t at = 0; at < utf8.size();)
        width += Font()->Get(Utf8_Next(utf8, &at)).advance;
    return width;
}

void DialogCanvas::Resize(int width, int height)
{
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
}

void DialogCanvas::Fill(const DialogRect& r, uint32_t argb)
{
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, m_width), y1 = std::min(r.y + r.h, m_height);
    for (int y = y0; y < y1; ++y)
        std::fill(m_pixels.begin() + y * m_width + x0, m_pixels.begin() + y * m_width + x1, argb);
}

void DialogCanvas::Frame(const DialogRect& r, uint32_t argb)
{
    Fill({r.x, r.y, r.w, 1}, argb);
    Fill({r.x, r.y + r.h - 1, r.w, 1}, argb);
    Fill({r.x, r.y, 1, r.h}, argb);
    Fill({r.x + r.w - 1, r.y, 1, r.h}, argb);
}

void DialogCanvas::Blend(int x, int y, uint32_t argb, uint8_t coverage)
{
    uint32_t& dst = m_pixels[static_cast<size_t>(y) * m_width + x];
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (argb >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * coverage + d * (255 - coverage)) / 255) << shift;
    }
    dst = out;
}

int DialogCanvas::Text(int x, int y, const std::string& utf8, uint32_t argb, const DialogRect& clip)
{
    DialogFont* font = Font();
    if (font == nullptr)
        return x;
    int baseline = y + font->ascender;
    for (size_t at = 0; at < utf8.size();) {
        const Glyph& g = font->Get(Utf8_Next(utf8, &at));
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                int px = x + g.left + col, py = baseline - g.top + row;
                uint8_t c = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (c != 0 && clip.Contains(px, py) && px >= 0 && py >= 0 && px < m_width && py < m_height)
                    Blend(px, py, argb, c);
            }
        x += g.advance;
    }
    return x;
}
