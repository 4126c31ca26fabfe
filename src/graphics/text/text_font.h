// What the text layer needs of a font: advances, the line height and the
// drawing of one line. The font table lives with the graphic resources and
// hands its fonts over through these hooks.
#pragma once

#include <cstdint>

class ITextFont {
public:
    virtual ~ITextFont() = default;
    /// Pen advance after the character (0 when it has no glyph).
    virtual int CharShift(uint32_t c) = 0;
    /// Sum of the advances of n characters; the font scale is not applied.
    virtual int TextWidth(const uint32_t* text, int n) = 0;
    virtual int LineHeight() const = 0;
    /// One line; colours are script colours 0xBBGGRR, alpha 0..1, angles degrees.
    virtual void DrawText(float x, float y, const uint32_t* text, int n, int colour, float alpha) = 0;
    virtual void DrawTextTransformed(float x, float y, const uint32_t* text, int n, float xscale, float yscale,
                                     float angle, int colour, float alpha) = 0;
    virtual void DrawTextColour(float x, float y, const uint32_t* text, int n, int c1, int c2, int c3, int c4,
                                float alpha) = 0;
    virtual void DrawTextTransformedColour(float x, float y, const uint32_t* text, int n, float xscale, float yscale,
                                           float angle, int c1, int c2, int c3, int c4, float alpha) = 0;
};

/// The font table as the text layer sees it. get(index) is null for an
/// index without a font; defaultFont() makes the built-in font on first use
/// (null when it cannot); freeDefault() destroys it. The null row has no
/// font at all.
struct TextFontHooks {
    static constexpr const char* kName = "text fonts";
    ITextFont* (*get)(int index) = [](int) -> ITextFont* { return nullptr; };
    ITextFont* (*defaultFont)() = []() -> ITextFont* { return nullptr; };
    void (*freeDefault)() = [] {};
};
/// The table the text functions read.
TextFontHooks& GR_Text_FontHooks();
