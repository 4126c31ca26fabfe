// The 2D draw state (colour, alpha, circle precision), the colour helpers,
// the clears and the 2D shapes, written straight into the draw batch.
#pragma once

#include <cstdint>

/// Script colour 0xBBGGRR (+ alpha byte) as device 0xAARRGGBB.
uint32_t GR_ToDeviceColour(uint32_t c, uint32_t alphaByte);
uint32_t GR_AlphaToByte(double alpha);
void GR_SetColour(int c);
void GR_SetAlpha(float a);
/// Draw colour with red and blue swapped (alpha stays on top).
uint32_t GR_GetColour();
float GR_GetAlpha();
/// Device form of the draw colour (0xAARRGGBB).
uint32_t GR_GetDrawColourDevice();
uint32_t GR_MakeColour(int r, int g, int b);
uint32_t GR_MergeColour(uint32_t c1, uint32_t c2, double t);
void GR_SetCirclePrecision(int n);
int GR_GetCirclePrecision();
void GR_InitCirclePrecision();
/// Colour and alpha back to opaque black, text font and alignment to their
/// defaults (game end and shutdown).
void GR_ResetDrawState();

void GR_Clear(uint32_t c);
void GR_ClearAlpha(uint32_t c, float a);

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, int c);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int c1, int c2);
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float w, int c1, int c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int c1, int c2, int c3, bool outline);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int c1, int c2, int c3, int c4, bool outline);
void GR_Draw_EllipseCore(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_CircleColour(float x, float y, float r, int c1, int c2, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int c1, int c2, bool outline);
void GR_Draw_RoundRectCore(float x1, float y1, float x2, float y2, float w, float h, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float w, float h, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float w, float h, int c1, int c2, bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int back, int minColour, int midColour,
                       int maxColour, int direction, bool showBack, bool showBorder);

/// User primitive: false from Begin when the texture value is refused.
bool GR_Primitive_Begin(int kind, intptr_t texture);
/// False when the primitive is full and the vertex was dropped.
bool GR_Primitive_Vertex(float x, float y);
void GR_Primitive_VertexColour(float x, float y, int c, float alpha);
void GR_Primitive_VertexTexture(float x, float y, float u, float v);
void GR_Primitive_VertexTextureColour(float x, float y, float u, float v, int c, float alpha);
void GR_Primitive_End();
int GR_Primitive_Count();
