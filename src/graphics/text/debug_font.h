// The built-in bitmap font of the debug overlay (and the default font of
// text drawing): a glyph table for characters 32 to 136 on one 256 x 128
// texture, and printf-style printers that append textured quads to the open
// batch. Callers bracket the printers with DebugOverlay_BeginDraw and
// DebugOverlay_EndDraw, which set up back-buffer pixel coordinates.
#pragma once

#include <cstdint>
#include <vector>

struct DeviceTexture;

/// One glyph: top-left corner and size in texels.
struct DebugFontGlyph {
    uint8_t u, v, width, height;
};

constexpr int kDebugFontFirst = 32;
constexpr int kDebugFontLast = 136;
constexpr int kDebugFontTextureWidth = 256;
constexpr int kDebugFontTextureHeight = 128;
/// x passed to DebugFont_PrintWrapped to centre each line.
constexpr int kDebugFontCentre = static_cast<int>(0x81234567u);

/// The glyph of a character; null for characters outside 32..136.
const DebugFontGlyph* DebugFont_Glyph(uint32_t c);
/// The font image as 0xAARRGGBB pixels (white glyphs on transparent).
std::vector<uint32_t> DebugFont_Pixels();
/// Height of the glyph of character 64 plus 2.
int DebugFont_LineHeight();
/// The font's device texture, made on first use (null without a device).
DeviceTexture* DebugFont_Texture();
/// Frees the font texture (shutdown).
void DebugFont_Free();

/// Quads for up to maxChars characters of text at (x, y), scaled; colour in
/// 0xAABBGGRR. Returns the pen advance.
int DebugFont_DrawGlyphs(float x, float y, float xscale, float yscale, uint32_t colour, const char* text, int maxChars);
/// Sum of the glyph widths of the first n characters (fewer at the text's end).
int DebugFont_TextWidth(const char* text, int n);
int DebugFont_Print(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
/// Four copies in the outline colour one pixel off diagonally, then the
/// text; returns the advance + 2 (0 for a null format).
int DebugFont_PrintOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
/// Centred in [0, width].
int DebugFont_PrintCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
/// Outlined, centred on the back buffer.
int DebugFont_PrintCentredOutlined(float y, uint32_t outline, uint32_t colour, const char* text);
/// Word-wrapped in lines no wider than the back buffer - 4; x =
/// kDebugFontCentre centres each line; outline 0 draws no outline. Returns
/// the width of the last line drawn.
int DebugFont_PrintWrapped(int x, int y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
