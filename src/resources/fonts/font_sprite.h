// Lines of sprite fonts: each glyph is a frame of the font's sprite.
#pragma once

#include <cstdint>

class CFontCV;

/// Draws one line of a sprite font (angle in degrees; script colours). With
/// `gradient` the corner colours c[0..3] run across the line, else c[0] is
/// the one colour.
void Font_DrawSpriteLine(CFontCV& font, float x, float y, const uint32_t* text, int n, float xs, float ys,
                         float angle, const int (&c)[4], bool gradient, float alpha);
