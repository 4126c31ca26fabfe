// Generated shaders standing in for the fixed-function pipeline: one program
// per combination of vertex format, texturing, alpha test, fog, lighting and
// flat shading, built on first use.
#pragma once

#include <cstdint>

struct ShaderKey {
    uint8_t format;     // 16, 24 or 36
    bool textured;
    bool alphaTest;
    bool fog;
    bool lighting;
    bool flat;
    bool clipFix;       // no clip control: remap depth in the shader
    bool textureOnly;   // texture blending off: the texture replaces the vertex colour
    bool tiled;         // texture coordinates count cells of a TextureTile (uTilePart, uTileMap)
    bool tileWhole;     // the tile's part is the whole cell: no pixel is discarded
    uint32_t Packed() const
    {
        return format | (textured << 8) | (alphaTest << 9) | (fog << 10) | (lighting << 11) | (flat << 12) |
               (clipFix << 13) | (textureOnly << 14) | (tiled << 15) | (tileWhole << 16);
    }
};

struct ShaderProgram {
    unsigned program = 0;
    int uWVP = -1, uWorld = -1, uShift = -1, uAlphaRef = -1, uAlphaFunc = -1;
    int uFogColour = -1, uFogStart = -1, uFogEnd = -1, uFogOrtho = -1;
    int uAmbient = -1, uLightCount = -1, uLightPos = -1, uLightColour = -1, uLightRange = -1;
    int uTexture = -1, uTilePart = -1, uTileMap = -1;
};

/// The program of a key, compiled on first use; null when compiling failed.
const ShaderProgram* GLShaders_Get(const ShaderKey& key);
/// Deletes every program (context teardown).
void GLShaders_Clear();
