// Backgrounds: images addressed by index, drawn from their place on a
// texture page (package backgrounds) or from a texture of their own, and
// the registry filled by the BGND chunk. A background may also describe a
// tile set.
#pragma once

#include <cstdint>
#include <string>

struct TexturePageEntry;

class CBackground {
public:
    /// Forgets the image and every field; frees an owned texture.
    void Clear();
    /// Reads one BGND entry at `offset` of the image. False when the entry
    /// or a part it names lies outside the image.
    bool LoadFromChunk(const uint8_t* image, uint64_t imageSize, uint32_t offset, int32_t headerMajor);

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }

    void Draw(float x, float y, float alpha) const;
    void DrawExt(float x, float y, float xscale, float yscale, float rotation, int32_t colour, float alpha) const;
    void DrawStretched(float x, float y, float w, float h, int32_t colour, float alpha) const;
    void DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale, int32_t colour,
                  float alpha) const;
    void DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                     float rotation, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;
    void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left, float top,
                   float areaWidth, float areaHeight, int32_t colour, float alpha) const;

    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t textureId = -1;                    ///< own texture, -1 none
    const TexturePageEntry* pageEntry = nullptr;  ///< into the package image
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0, framesPerTile = 0, tileCount = 0;
    int64_t frameLength = 0;
    const uint32_t* frameTable = nullptr;

private:
    // Draws the part (left, top, w, h) of the image (untrimmed coordinates).
    // Quads of a page entry carry corner ids; those of a whole texture only
    // with `cornerIds`.
    void DrawQuad(float left, float top, float w, float h, float x, float y, float xscale, float yscale, float angle,
                  uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool cornerIds = false) const;
};

/// Empties the registry.
void Background_Init();
/// The BGND reader: every slot of the chunk. False for a malformed chunk.
bool Background_Load(const uint8_t* payload, uint32_t length, const uint8_t* image, uint64_t imageSize,
                     int32_t headerMajor, std::string* error);
int32_t Background_Count();
bool Background_Exists(int32_t index);
CBackground* Background_Get(int32_t index);
const char* Background_GetName(int32_t index);
int32_t Background_Find(const char* name);
/// Appends an empty slot named "__newbackground<index>"; its index.
int32_t Background_AddNew();
/// End of the run: every background and name freed.
void Background_Free();
