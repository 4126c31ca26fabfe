// Game shader programs on the GL device: the translated stages linked into
// one program, each stage's constants in a uniform buffer with a CPU copy
// that is uploaded before a draw when it changed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TranslatedShader;

struct TextureTile;

/// One linked program and the locations a draw sets.
struct LinkedProgram {
    unsigned program = 0;
    int positionFix = -1;  // the position fix-up
    int tilePart = -1, tileMap = -1;  // the texture tile (tiled variant only)
};

struct DeviceProgram {
    LinkedProgram linked;
    /// The same program reading the base texture through a texture tile
    /// (see GLProgram_Tiled); made on first need from the kept sources. The
    /// second form serves tiles whose part is the whole cell: it discards
    /// no pixel, which spares each pixel the test.
    LinkedProgram tiled, tiledWhole;
    bool tiledTried = false;
    std::string vertexSource, fragmentSource;
    std::vector<std::pair<std::string, int>> samplers;  // name, stage
    unsigned buffers[2] = {0, 0};          // uniform buffers: vertex, fragment
    std::vector<uint8_t> constants[2];     // their CPU copies
    bool dirty[2] = {false, false};
};

/// A linked program from the two stages' GLSL; 0 with `error` set to the
/// driver's log on failure.
unsigned GLProgram_Build(const std::string& vertex, const std::string& fragment, std::string* error);

/// Compiles and links; null with `error` set on failure.
DeviceProgram* GLProgram_Create(const TranslatedShader& shader, std::string* error);
void GLProgram_Free(DeviceProgram* program);
/// Whether the program has a tiled variant: one whose reads of the base
/// texture (stage 0) go through a texture tile, each read's coordinates
/// counting cells. Only programs whose every use of that sampler is a plain
/// texture() call have one; it is made (once) on the first question.
bool GLProgram_Tiled(DeviceProgram* program);
/// Binds the program for a draw of primitive `type` on a viewport of vw x vh
/// pixels, uploading changed constants; `clipFix` when the device has no
/// clip control. With a tile (and a tiled variant) the variant draws.
void GLProgram_Use(DeviceProgram* program, int type, int vw, int vh, bool clipFix, const TextureTile* tile = nullptr);
/// Sets a tiled program's tile: the part of each cell it shows (`part`) and
/// the map from a fraction of the cell to texture coordinates (`map`, f *
/// xy + zw), worked out here so that a pixel pays one multiply-add for it.
void GLTile_SetUniforms(int part, int map, const TextureTile& tile);
/// Whether the tile's part is the whole cell (a cell's fraction always lies
/// inside it).
bool GLTile_Whole(const TextureTile& tile);
/// Writes into a stage's CPU copy (clipped to the block).
void GLProgram_SetConstants(DeviceProgram* program, int stage, uint32_t offset, const void* data, uint32_t bytes);
