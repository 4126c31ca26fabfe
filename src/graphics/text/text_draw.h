// The text state (current font and alignment) and the text operations the
// draw_text family and string measuring use. Each operation picks its font
// once, splits the text and places every line.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class ITextFont;

/// Current font = index when it names a font, else -1 (the default font).
void GR_Text_SetFont(int index);
int GR_Text_GetFont();
/// 0, 1 or 2 are stored; any other value stores 0.
void GR_Text_SetHAlign(int v);
void GR_Text_SetVAlign(int v);
int GR_Text_GetHAlign();
int GR_Text_GetVAlign();
/// The font an operation uses: the current font, else the default font.
ITextFont* GR_Text_SelectFont();
/// Makes the default font when there is none yet.
void GR_Text_CreateDefaultFont();
/// Font -1 and both alignments 0 (game end).
void GR_Text_ResetState();
/// Destroys the default font and resets the state (shutdown).
void GR_Text_Shutdown();

/// sep < 0: the font's line height; width < 0: no wrapping.
int GR_Text_GetWidth(const char* text, int sep, int width);
int GR_Text_GetHeight(const char* text, int sep, int width);
void GR_Text_Draw(float x, float y, const char* text, int sep, int width);
void GR_Text_DrawTransformed(float x, float y, const char* text, int sep, int width, float xscale, float yscale,
                             float angle);
void GR_Text_DrawColour(float x, float y, const char* text, int sep, int width, int c1, int c2, int c3, int c4,
                        float alpha);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int sep, int width, float xscale,
                                   float yscale, float angle, int c1, int c2, int c3, int c4, float alpha);

/// The text a value draws as (integral reals without decimals, other reals
/// with two); a memory-manager block the caller frees.
char* GR_Text_FromValue(const RValue* value);
