// Backgrounds: images addressed by index, drawn from their place on a
// texture page (package backgrounds) or from a texture of their own, and
// the registry filled by the BGND chunk. A background may also describe a
// tile set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "resources/bitmap32.h"

struct TexturePageEntry;

class CBackground {
public:
    /// Forgets the image and every field; frees an owned texture.
    void Clear();
    /// Reads one BGND entry at `offset` of the image. False when the entry
    /// or a part it names lies outside the image.
    bool LoadFromChunk(const uint8_t* image, uint64_t imageSize, uint32_t offset, int32_t headerMajor);

    // ---- run-time images (background_edit.cpp)
    /// Frees the texture and makes one from the bitmap (-1 without one).
    void CreateTexture();
    /// The background becomes width x height pixels (their own alpha with
    /// keepAlpha, else opaque; then remove background and smooth edges).
    /// Sides above the largest texture side are cut to it and the image is
    /// then solid blue, as a visible sign of the refused size (the pixels
    /// are not read then and may be null).
    void CreateFromBitmap(const uint32_t* argb, int width, int height, bool transparent, bool smooth, bool preload,
                          bool keepAlpha);
    void CreateColour(int width, int height, uint32_t colour, bool preload);
    void CreateGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind, bool preload);
    /// Alpha from the other's brightness; false (logged) unless both have
    /// bitmaps.
    bool SetAlphaFromBackground(const CBackground& other);
    /// A copy of the other's size, flags, page entry and bitmap.
    void Assign(const CBackground& other);
    /// Reads the page entry's pixels into a bitmap of its own and drops the
    /// entry; false when it already has a bitmap or the read fails.
    bool CopyFromTexturePage();
    /// Decodes JPEG, GIF or PNG bytes (by signature) into the image; false,
    /// logged with `name`, when none decodes.
    bool LoadFromData(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth, bool preload,
                      bool keepAlpha);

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
    std::unique_ptr<CBitmap32> bitmap;  ///< run-time image, null for package ones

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
bool Background_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                     int32_t headerMajor, std::string* error);
int32_t Background_Count();
bool Background_Exists(int32_t index);
CBackground* Background_Get(int32_t index);
const char* Background_GetName(int32_t index);
int32_t Background_Find(const char* name);
/// Appends an empty slot named "__newbackground<index>"; its index.
int32_t Background_AddNew();
/// The background of an in-range slot, an empty one put there first when
/// the slot is empty; null out of range.
CBackground* Background_GetOrCreate(int32_t index);
/// Removes the last slot again (a failed add).
void Background_WithdrawLast();
/// Empties the slot (it keeps its index); false when there was nothing.
bool Background_Delete(int32_t index);
/// A new slot holding a run-time copy (package images read back from their
/// pages); -1, and no slot, when the index is empty or the copy fails.
int32_t Background_Duplicate(int32_t index);
/// False unless the source holds a background and the destination is in
/// range.
bool Background_Assign(int32_t destination, int32_t source);
/// Loads an image file (save area first, then the game folder) or URL into
/// a new slot; the index, or -1 with no slot left behind.
int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
/// Replaces a slot's image from a file (true when loaded) or a URL (false:
/// the download replaces it later).
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
/// background_save: the run-time image as a PNG under the save mapping of
/// `name`; false, and no file, without a bitmap or when the write fails.
bool Background_Save(int32_t index, const char* name);

/// End of the run: every background and name freed.
void Background_Free();
/// Graphics start-up: every background makes its own texture again from its
/// image (package backgrounds draw from their pages and have none).
void Background_InitTextures();
