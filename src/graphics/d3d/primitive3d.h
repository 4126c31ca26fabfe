// 3D primitives built vertex by vertex: collected in a fixed buffer of 1001
// vertices that is submitted whenever it reaches the kind's capacity, keeping
// the vertices that continue a strip or fan.
#pragma once

#include <cstdint>

#include "graphics/render_device.h"

class GraphicsRecorder;

constexpr int kPrimitive3DBufferSize = 1001;

void GR_3D_PrimitiveBegin(int kind, intptr_t texture);
void GR_3D_Vertex(float x, float y, float z);
void GR_3D_VertexColour(float x, float y, float z, int colour, double alpha);
void GR_3D_VertexTexture(float x, float y, float z, float u, float v);
void GR_3D_VertexTextureColour(float x, float y, float z, float u, float v, int colour, double alpha);
void GR_3D_VertexNormal(float x, float y, float z, float nx, float ny, float nz);
void GR_3D_VertexNormalColour(float x, float y, float z, float nx, float ny, float nz, int colour, double alpha);
void GR_3D_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexNormalTextureColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, int colour,
                                     double alpha);
/// Submits the collected vertices (again, when called twice).
void GR_3D_PrimitiveEnd();

/// After a full buffer of `drawn` vertices went out, moves the vertices that
/// continue a line strip, triangle strip or fan to the front of `buffer`;
/// returns how many were kept (0 for lists and other kinds).
int Primitive3D_KeepContinuation(int kind, VertexPosNormalColourUV* buffer, int drawn);

/// Vertices collected since begin or the last submission.
int GR_3D_PrimitiveCount();

/// While set, finished primitives go to this recorder instead of the batch.
void GR_3D_SetActiveRecorder(GraphicsRecorder* recorder);
GraphicsRecorder* GR_3D_ActiveRecorder();

/// Shapes: they write straight into the primitive buffer.
/// One vertex with the draw colour and mapped uv, with the capacity test.
void GR_3D_PutVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat, float vrepeat);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                        float vrepeat, bool closed, int steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat, bool closed, int steps);
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                         float vrepeat, int steps);
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat, float vrepeat);
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat, float vrepeat);
