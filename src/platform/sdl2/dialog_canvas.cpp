/*
 * Measures UTF-8 text and draws it, with plain rectangles, into the pixel buffer of a dialog
 * window. Widths, hit tests, wrapping and drawing step through text with Utf8_Next and take their
 * advances from one shared font object, so what is measured matches what is drawn. That font loads
 * on first use and renders each character once into a cache without a lock, so text work belongs
 * on one thread. Without the font, widths are 0, lines count as 16 pixels high and no text
 * appears. A canvas needs Resize before anything can show on it.
 */
#include "platform/sdl2/dialog_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <unordered_map>

namespace {

constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelSize = 14;

// One rendered character: `left` and `top` place its bitmap relative to the pen and the baseline,
// and `coverage` holds width * rows bytes without padding.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

struct DialogFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int ascender = 0, lineHeight = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;

    // The returned reference stays valid while more glyphs are added, because unordered_map does
    // not move its elements when it grows.
    const Glyph& Get(uint32_t codepoint)
    {
        auto found = glyphs.find(codepoint);
        if (found != glyphs.end())
            return found->second;
        Glyph g;
        // A character that fails to load is cached as an empty glyph with advance 0, so it is not
        // tried again.
        if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face->glyph;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            // FreeType gives the advance in 1/64 pixel: 576 >> 6 is 9 pixels.
            g.advance = static_cast<int>(slot->advance.x >> 6);
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            // FreeType reuses the slot for the next character, so the bitmap has to be copied. Its
            // rows lie `pitch` bytes apart, which can differ from the width, hence row by row.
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
    // Initialised once; a failed load leaves null here for the rest of the run and is not
    // repeated.
    static DialogFont* s_font = LoadFont();
    return s_font;
}

int Advance(uint32_t codepoint) { return Font() != nullptr ? Font()->Get(codepoint).advance : 0; }

}  // namespace

uint32_t Utf8_Next(const std::string& text, size_t* at)
{
    auto c = static_cast<unsigned char>(text[*at]);
    // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9,
    // `extra` is 1, C3 & 1F gives 3, and (3 << 6) | 29 gives E9. `*at` must be below the text's
    // size.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    size_t i = *at + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        // On a cut-off or broken sequence only the first byte is consumed, so reading resumes at
        // the very next byte and a loop over the text always advances.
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
    // Steps back over at most three continuation bytes, as many as the longest sequence has after
    // its lead byte.
    while (i > 0 && at - i < 4 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

bool DialogFont_Load() { return Font() != nullptr; }

int DialogFont_LineHeight() { return Font() != nullptr ? Font()->lineHeight : 16; }

int DialogFont_Width(const std::string& utf8)
{
    int width = 0;
    for (size_t at = 0; at < utf8.size();)
        width += Advance(Utf8_Next(utf8, &at));
    return width;
}

size_t DialogFont_Hit(const std::string& utf8, int x)
{
    int pen = 0;
    for (size_t at = 0; at < utf8.size();) {
        size_t next = at;
        int advance = Advance(Utf8_Next(utf8, &next));
        // The middle of a character divides it: with an advance of 8, x = 3 gives the offset
        // before it and x = 4 the one after. An x left of the text gives 0.
        if (x < pen + advance / 2)
            return at;
        pen += advance;
        at = next;
    }
    return utf8.size();
}

// Dividing by 26 gives twice the average of the 52 letters; adding 1 before halving rounds it. A
// total of 442 gives 17, then 18 / 2 = 9 for an average of 8.5.
void DialogFont_BaseUnits(int* x, int* y)
{
    // As dialog templates measure their font: the average width of the
    // Latin letters, rounded, and the line height.
    int letters = DialogFont_Width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    *x = std::max(1, (letters / 26 + 1) / 2);
    *y = DialogFont_LineHeight();
}

namespace {

// Wraps the line [start, end) of a text into `out`.
void WrapLine(const std::string& text, size_t start, size_t end, int width, std::vector<DialogSpan>* out)
{
    // With 8 pixels per character and a width of 32, "aa bb" stops at offset 4 with its last blank
    // at 2. The spans are [0, 2) and, past the blank, [3, 5).
    size_t from = start;
    do {
        int pen = 0;
        size_t at = from, lastBlank = std::string::npos;
        while (at < end) {
            size_t next = at;
            int advance = Advance(Utf8_Next(text, &next));
            if (pen + advance > width)
                break;
            if (text[at] == ' ')
                lastBlank = at;
            pen += advance;
            at = next;
        }
        if (at >= end) {
            out->push_back({from, end});
            return;
        }
        // A blank that itself did not fit is the best place to cut. A blank at the very start is
        // no use, as it would leave an empty span.
        size_t cut = text[at] == ' ' ? at : lastBlank != std::string::npos && lastBlank > from ? lastBlank : at;
        // Forces progress of one character, without which a too narrow width would loop forever.
        if (cut == from)  // not even one character fits: it goes alone
            Utf8_Next(text, &cut);
        out->push_back({from, cut});
        from = cut < end && text[cut] == ' ' ? cut + 1 : cut;
    } while (from < end);
}

}  // namespace

std::vector<DialogSpan> DialogFont_Lines(const std::string& utf8, int width)
{
    std::vector<DialogSpan> lines;
    size_t start = 0;
    for (;;) {
        size_t end = std::min(utf8.find_first_of("\r\n", start), utf8.size());
        WrapLine(utf8, start, end, width, &lines);
        // A text that ends in a line break gets a last, empty line: `start` then equals the size
        // and WrapLine adds an empty span.
        if (end == utf8.size())
            return lines;
        start = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

DialogRect DialogRect::Within(const DialogRect& o) const
{
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that do not meet would give a negative size, which becomes 0: x 0 to 10 against x
    // 20 to 25 gives width 0.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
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

// Mixes each colour channel by coverage and leaves the pixel opaque; the alpha of `argb` is
// ignored. Black over white at coverage 128 gives 255 * 127 / 255 = 127. The caller must have
// checked that x and y are on the canvas.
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

void DialogCanvas::Button(const DialogRect& r, const std::string& label, bool isDefault)
{
    Fill(r, 0xFFDCDCDC);
    Frame(r, isDefault ? 0xFF2F6FD0 : 0xFF8A8A8A);
    // A label wider than the button starts left of it and is cut at both sides by the clip.
    Text(r.x + (r.w - DialogFont_Width(label)) / 2, r.y + (r.h - DialogFont_LineHeight()) / 2, label, 0xFF000000, r);
}

int DialogCanvas::Text(int x, int y, const std::string& utf8, uint32_t argb, const DialogRect& clip)
{
    DialogFont* font = Font();
    if (font == nullptr)
        return x;
    // `y` is the top of the line, while glyphs hang on the baseline, one ascender lower.
    int baseline = y + font->ascender;
    for (size_t at = 0; at < utf8.size();) {
        const Glyph& g = font->Get(Utf8_Next(utf8, &at));
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col) {
                int px = x + g.left + col, py = baseline - g.top + row;
                uint8_t c = g.coverage[static_cast<size_t>(row) * g.width + col];
                // The canvas bounds are tested apart from `clip`, which may reach beyond the
                // canvas; Blend does no check itself.
                if (c != 0 && clip.Contains(px, py) && px >= 0 && py >= 0 && px < m_width && py < m_height)
                    Blend(px, py, argb, c);
            }
        x += g.advance;
    }
    return x;
}
