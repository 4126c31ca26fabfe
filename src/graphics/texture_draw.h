// Textured quads: whole textures of the texture table and the rectangles of
// texture-page entries, with origin, scale, rotation, colours, alpha, parts
// and tiling. Each quad is six vertices appended to the open draw batch.
// Every routine answers false, drawing nothing, for a texture id that is not
// live or a page entry whose texture is not.
#pragma once

#include <cstdint>

struct TexturePageEntry;
struct VertexPosColourUV;

/// The corner-id flag of shader_enable_corner_id.
void GR_Surface_SetCornerId(bool on);
bool GR_Surface_GetCornerId();
/// While the corner-id flag (shader_enable_corner_id) is on, marks the six
/// vertices of a quad by slot in the lowest bits of red and blue: slots 0
/// and 5 neither, 1 blue, 2 and 3 red, 4 both. Nothing while it is off.
void GR_MarkCornerIds(VertexPosColourUV* six);

/// Angles are in radians; colours 0xBBGGRR; alphas 0..1.
bool GR_Texture_Draw(int id, float x, float y);
bool GR_Texture_DrawExt(int id, float xo, float yo, float x, float y, float xs, float ys, float angle, int colour,
                        float alpha);
bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xs,
                         float ys, float angle, int colour, float alpha);
bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xs,
                            float ys, float angle, int c1, int c2, int c3, int c4, float alpha);
bool GR_Texture_DrawTiled(int id, float xo, float yo, float x, float y, float xs, float ys, bool across, bool down,
                          float areaLeft, float areaTop, float areaWidth, float areaHeight, int colour, float alpha);

bool GR_Texture_DrawEntry(TexturePageEntry* e, float x, float y);
bool GR_Texture_DrawEntryPos(TexturePageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3,
                             float x4, float y4, int colour, float alpha);
bool GR_Texture_DrawEntryExt(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                             float angle, int colour, float alpha);
bool GR_Texture_DrawEntryPart(TexturePageEntry* e, float left, float top, float width, float height, float x,
                              float y, float xs, float ys, float angle, int colour, float alpha);
bool GR_Texture_DrawEntryGeneral(TexturePageEntry* e, float left, float top, float width, float height, float x,
                                 float y, float xs, float ys, float angle, int c1, int c2, int c3, int c4,
                                 float alpha);
/// The tiled draws cover every repeat the view shows of the drawing plane
/// (the area arguments are not used).
bool GR_Texture_DrawEntryTiled(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                               bool across, bool down, float areaLeft, float areaTop, float areaWidth,
                               float areaHeight, int colour, float alpha);
