// Primitive types, vertex formats and vertex element types as the batch, the
// device and the vertex buffers name them, and the fixed vertex layouts.
#pragma once

#include <cstdint>

/// Element types of a custom vertex layout.
enum VertexElementType : int {
    VET_FLOAT1 = 1,
    VET_FLOAT2 = 2,
    VET_FLOAT3 = 3,
    VET_FLOAT4 = 4,
    VET_COLOUR = 5,  // bytes B, G, R, A, normalised
    VET_UBYTE4 = 6,  // four unnormalised bytes
};

/// One element of a custom vertex layout: byte offset, element type
/// (VertexElementType), usage code (1 to 14) and usage index.
struct DeviceVertexElement {
    int offset, type, usage, usageIndex;
};

/// Primitive kinds of a draw call.
enum PrimitiveType : int {
    PRIM_POINTLIST = 1,
    PRIM_LINELIST = 2,
    PRIM_LINESTRIP = 3,
    PRIM_TRIANGLELIST = 4,
    PRIM_TRIANGLESTRIP = 5,
    PRIM_TRIANGLEFAN = 6,
};

/// Vertex formats of a batch, by their size in bytes.
enum VertexFormatKind : int {
    VF_POS_COLOUR = 16,         // float x, y, z; u32 colour
    VF_POS_COLOUR_UV = 24,      // + float u, v
    VF_POS_NORMAL_COLOUR_UV = 36,  // float x, y, z; float nx, ny, nz; u32 colour; float u, v
};

/// Primitives that n vertices of `type` make (0 for a value that names no
/// primitive type).
constexpr int Primitive_Count(int type, int n)
{
    switch (type) {
    case PRIM_POINTLIST: return n;
    case PRIM_LINELIST: return n / 2;
    case PRIM_LINESTRIP: return n - 1;
    case PRIM_TRIANGLELIST: return n / 3;
    case PRIM_TRIANGLESTRIP:
    case PRIM_TRIANGLEFAN: return n - 2;
    default: return 0;
    }
}

/// Strips and fans: their vertices join into one shape, so no later draw
/// may be appended to them.
constexpr bool Primitive_IsJoined(int type)
{
    return type == PRIM_LINESTRIP || type == PRIM_TRIANGLESTRIP || type == PRIM_TRIANGLEFAN;
}

constexpr bool Primitive_IsTriangles(int type)
{
    return type == PRIM_TRIANGLELIST || type == PRIM_TRIANGLESTRIP || type == PRIM_TRIANGLEFAN;
}

/// 0, 1 and 2 for the three fixed formats; -1 for any other value (a script
/// format's handle).
constexpr int VertexFormat_FixedIndex(int format)
{
    return format == VF_POS_COLOUR ? 0 : format == VF_POS_COLOUR_UV ? 1 : format == VF_POS_NORMAL_COLOUR_UV ? 2 : -1;
}

struct VertexPosColour {
    float x, y, z;
    uint32_t colour;
};
struct VertexPosColourUV {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct VertexPosNormalColourUV {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
