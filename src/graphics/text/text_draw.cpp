// Text state, font choice, alignment and the placement of each line.
#include "graphics/text/text_draw.h"

#include <cmath>

#include "core/value_text.h"
#include "graphics/debug_overlay.h"
#include "graphics/draw_state.h"
#include "graphics/text/text_font.h"
#include "graphics/text/text_layout.h"

namespace {

// While these hooks keep their default values, no font is ever found: the draw functions do
// nothing and both measuring functions return 0.
TextFontHooks s_fonts;
int s_font = -1;
int s_halign = 0;
int s_valign = 0;

// Everything one operation needs: its font, its lines and the line step.
struct TextOp {
    ITextFont* font = nullptr;
    TextLineList list;
    int sep = 0;

    // Returns false without a font or without lines (null or empty text), and the caller then
    // draws nothing. A sep of 0 is kept, so the lines overlap; only a negative one becomes the
    // font's line height.
    bool Begin(const char* text, int sepIn, int width)
    {
        font = GR_Text_SelectFont();
        if (font == nullptr)
            return false;
        GR_Text_SplitLines(text, width, font, list);
        sep = sepIn < 0 ? font->LineHeight() : sepIn;
        return !list.lines.empty();
    }
    int Count() const { return static_cast<int>(list.lines.size()); }
    int Width(size_t i) { return font->TextWidth(list.Line(i), list.lines[i].length); }
};

// Halves in whole pixels: 3 lines with sep 15 total 45, so middle alignment moves the text up 22,
// not 22.5. The total counts a full step for each line, the last one included.
float StraightTop(float y, const TextOp& op)
{
    int total = op.sep * op.Count();
    if (s_valign == 1)
        return y - static_cast<float>(total / 2);
    if (s_valign == 2)
        return y - static_cast<float>(total);
    return y;
}

// Left-aligned lines need no measuring.
int StraightOffset(TextOp& op, size_t line)
{
    if (s_halign == 0)
        return 0;
    // Integer halving keeps a whole-pixel x whole: a width of 15 shifts a centred line by -7 and a
    // right-aligned one by -15.
    int width = op.Width(line);
    return s_halign == 1 ? -(width / 2) : -width;
}

template <typename DrawLine>
void DrawStraight(float x, float y, const char* text, int sep, int width, DrawLine draw)
{
    OverlayScope marker(kOverlayText, "Text");
    TextOp op;
    if (!op.Begin(text, sep, width))
        return;
    y = StraightTop(y, op);
    for (size_t i = 0; i < op.list.lines.size(); ++i) {
        // An empty line is not drawn but still takes its step below, so a double break leaves a
        // gap.
        if (op.list.lines[i].length > 0)
            draw(op.font, x + static_cast<float>(StraightOffset(op, i)), y, op.list.Line(i), op.list.lines[i].length);
        y += static_cast<float>(op.sep);
    }
}

template <typename DrawLine>
void DrawRotated(float x, float y, const char* text, int sep, int width, float xscale, float yscale, float angle,
                 DrawLine draw)
{
    OverlayScope marker(kOverlayText, "Text");
    TextOp op;
    if (!op.Begin(text, sep, width))
        return;
    float a = angle * 3.1415927f / 180.0f;
    float s = std::sin(a), c = std::cos(a);
    // On the y-down screen (c, -s) points along a line and (s, c) to the next one. At 0 degrees
    // the step is (0, sep * yscale); at 90 degrees the text runs upward and the next line lies sep
    // * yscale to the right.
    float stepX = s * yscale * static_cast<float>(op.sep);
    float stepY = c * yscale * static_cast<float>(op.sep);
    float count = static_cast<float>(op.Count());
    // Moves the start back along the step vector, in fractions of a pixel, unlike StraightTop.
    if (s_valign == 1) {
        x -= count * stepX * 0.5f;
        y -= count * stepY * 0.5f;
    } else if (s_valign == 2) {
        x -= count * stepX;
        y -= count * stepY;
    }
    for (size_t i = 0; i < op.list.lines.size(); ++i) {
        if (op.list.lines[i].length > 0) {
            float w = s_halign != 0 ? static_cast<float>(op.Width(i)) : 0.0f;
            // Alignment moves the start back along the line; TextWidth is unscaled, so xscale is
            // applied here. Width 40, xscale 1, centred at 90 degrees: d = -20, so y grows by 20
            // and x stays.
            float d = s_halign == 1 ? -(w * xscale * 0.5f) : s_halign == 2 ? -(w * xscale) : 0.0f;
            draw(op.font, x + d * c, y - d * s, op.list.Line(i), op.list.lines[i].length);
        }
        x += stepX;
        y += stepY;
    }
}

}  // namespace

TextFontHooks& GR_Text_FontHooks() { return s_fonts; }

void GR_Text_CreateDefaultFont()
{
    s_fonts.defaultFont();
}

void GR_Text_SetFont(int index)
{
    if (s_fonts.get(index) != nullptr) {
        s_font = index;
        return;
    }
    // An index without a font selects the default, which is made now rather than at the first
    // draw.
    GR_Text_CreateDefaultFont();
    s_font = -1;
}

int GR_Text_GetFont() { return s_font; }
void GR_Text_SetHAlign(int v) { s_halign = v >= 0 && v <= 2 ? v : 0; }
void GR_Text_SetVAlign(int v) { s_valign = v >= 0 && v <= 2 ? v : 0; }
int GR_Text_GetHAlign() { return s_halign; }
int GR_Text_GetVAlign() { return s_valign; }

ITextFont* GR_Text_SelectFont()
{
    // The current font may have been deleted since it was set.
    if (ITextFont* f = s_fonts.get(s_font))
        return f;
    return s_fonts.defaultFont();
}

void GR_Text_ResetState()
{
    s_font = -1;
    s_halign = 0;
    s_valign = 0;
}

void GR_Text_Shutdown()
{
    s_fonts.freeDefault();
    GR_ResetDrawState();
}

// The line step has no bearing on the width, so the second parameter is ignored.
int GR_Text_GetWidth(const char* text, int, int width)
{
    ITextFont* font = GR_Text_SelectFont();
    TextLineList list;
    GR_Text_SplitLines(text, width, font, list);
    return Text_ListWidth(list, font);
}

// The last line counts the font's line height, not sep: line height 20, sep 30 and 3 lines give
// 80, while StraightTop aligns by 90.
int GR_Text_GetHeight(const char* text, int sep, int width)
{
    ITextFont* font = GR_Text_SelectFont();
    TextLineList list;
    GR_Text_SplitLines(text, width, font, list);
    return Text_ListHeight(list, font, sep);
}

void GR_Text_Draw(float x, float y, const char* text, int sep, int width)
{
    int colour = static_cast<int>(GR_GetColour() & 0xFFFFFFu);
    float alpha = GR_GetAlpha();
    DrawStraight(x, y, text, sep, width, [&](ITextFont* f, float lx, float ly, const uint32_t* t, int n) {
        f->DrawText(lx, ly, t, n, colour, alpha);
    });
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int sep, int width, float xscale, float yscale,
                             float angle)
{
    int colour = static_cast<int>(GR_GetColour() & 0xFFFFFFu);
    float alpha = GR_GetAlpha();
    DrawRotated(x, y, text, sep, width, xscale, yscale, angle,
                [&](ITextFont* f, float lx, float ly, const uint32_t* t, int n) {
                    // The angle stays in degrees here; DrawRotated converts only its own copy to
                    // radians.
                    f->DrawTextTransformed(lx, ly, t, n, xscale, yscale, angle, colour, alpha);
                });
}

void GR_Text_DrawColour(float x, float y, const char* text, int sep, int width, int c1, int c2, int c3, int c4,
                        float alpha)
{
    DrawStraight(x, y, text, sep, width, [&](ITextFont* f, float lx, float ly, const uint32_t* t, int n) {
        f->DrawTextColour(lx, ly, t, n, c1, c2, c3, c4, alpha);
    });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int sep, int width, float xscale,
                                   float yscale, float angle, int c1, int c2, int c3, int c4, float alpha)
{
    DrawRotated(x, y, text, sep, width, xscale, yscale, angle,
                [&](ITextFont* f, float lx, float ly, const uint32_t* t, int n) {
                    f->DrawTextTransformedColour(lx, ly, t, n, xscale, yscale, angle, c1, c2, c3, c4, alpha);
                });
}

char* GR_Text_FromValue(const RValue* value)
{
    return RValue_TextForm(value);
}
