// CSprite: one sprite asset: equal-sized frames (texture-page entries of the
// package, or bitmaps made at run time with one texture each), an origin, a
// bounding box, collision masks and the load options.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/texture_pages.h"
#include "resources/bitmap32.h"

struct VectorData;
class CSkeletonSprite;
struct ByteView;

enum SpriteKind : int32_t { SPRITE_BITMAP = 0, SPRITE_VECTOR = 1, SPRITE_SKELETON = 2 };

/// One frame's collision mask: width x height bytes, row-major, 1 = solid.
struct CollisionMask {
    std::vector<uint8_t> bytes;
};

/// Where an instance shows a sprite, for the precise collision tests: the
/// frame, the instance's bounding box in room pixels (inclusive), its
/// position (already whole numbers), scales and angle in degrees.
struct SpritePlacement {
    int32_t frame = 0;
    BitmapRect box;
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f, angle = 0.0f;
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    void Clear();
    /// Reads one SPRT entry at `at` of the package image; false when it runs
    /// past the image or is malformed.
    bool LoadFromChunk(const uint8_t* image, uint64_t imageSize, uint64_t at, int32_t majorVersion);
    /// Makes this an independent copy of a bitmap sprite; false (nothing
    /// changed) for another kind.
    bool Assign(const CSprite& source);
    /// Reads the frames of a package sprite back from its texture pages into
    /// bitmaps; false for another kind or when a read fails.
    bool ReadBackFrames();

    // ---- vector artwork
    /// Parses a vector data block of `size` bytes into this sprite's vector
    /// records, size, box and frame count; false (nothing kept) for a null
    /// or malformed block.
    bool LoadVectorData(const uint8_t* data, size_t size, int32_t xorigin, int32_t yorigin);
    /// Reads a vector file (save area first, then the game folder); the
    /// sprite becomes a vector sprite on success and stays as it was on
    /// failure.
    bool LoadVectorFile(const char* fileName, int32_t xorigin, int32_t yorigin);
    /// Draws one frame of the vector artwork (angle in degrees, colour
    /// 0xBBGGRR, only its low 24 bits used).
    void DrawVectorFrame(int frame, float xorigin, float yorigin, float x, float y, float xs, float ys, float angle,
                         int colour, float alpha);

    // ---- frames and textures
    void CreateTextures();
    void FreeTextures();
    void MakeTexturePageEntries();
    /// Texture of a frame: the page entry's address for a package sprite,
    /// else the frame's texture id; -1 when none.
    intptr_t GetTexture(int frame) const;
    /// The page entry of a frame (wrapped); null when none.
    TexturePageEntry* Entry(int frame) const;
    const CBitmap32* Bitmap(int frame) const;
    /// A frame's pixels (0xAARRGGBB, width x height): the bitmap, or read
    /// back from the texture page; false when there is none.
    bool FramePixels(int frame, std::vector<uint32_t>* out) const;
    /// Replaces the frames by a strip cut from the pixels, or appends them.
    bool LoadFromImage(const uint32_t* argb, int width, int height, int frames, bool precise, bool transparent,
                       bool smooth, int xorigin, int yorigin, bool keepAlpha);
    /// Appends one frame (stretched to the sprite's size when it has frames);
    /// false, nothing changed, when the existing frames have no pixels.
    bool AddFrame(const uint32_t* argb, int width, int height, bool transparent, bool smooth, bool keepAlpha);
    /// The sprite becomes one frame made from width x height pixels (their
    /// own alpha with keepAlpha, else opaque; then the two load options).
    bool CreateFromBitmap(const uint32_t* argb, int width, int height, bool precise, bool transparent, bool smooth,
                          bool preload, int xorigin, int yorigin, bool keepAlpha);
    /// Appends copies of the source's frames, stretched to this sprite's
    /// size; false (reported, nothing changed) when either lacks bitmaps.
    bool Merge(const CSprite& source);
    /// Each frame's alpha from the brightness of a source frame; false
    /// (reported, nothing changed) when either lacks bitmaps.
    bool SetAlphaFromSprite(const CSprite& source);
    /// Gives a package sprite bitmaps of its own, read back from its texture
    /// pages; true when every frame has a bitmap afterwards.
    bool TakeOwnFrames();
    /// Recomputes textures, entries, box and masks after the frames changed.
    void FramesChanged();

    // ---- drawing (angles in degrees, colours 0xBBGGRR)
    void Draw(int frame, float x, float y);
    void DrawExt(int frame, float x, float y, float xs, float ys, float angle, int colour, float alpha);
    void DrawStretched(int frame, float x, float y, float w, float h, int colour, float alpha);
    void DrawPart(int frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                  int colour, float alpha);
    void DrawGeneral(int frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                     float angle, int c1, int c2, int c3, int c4, float alpha);
    void DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                 int colour, float alpha);
    void DrawTiled(int frame, float x, float y, float xs, float ys, bool across, bool down, float areaLeft,
                   float areaTop, float areaWidth, float areaHeight, int colour, float alpha);
    /// The vector kind of DrawTiled: whole frames on the lattice through
    /// (x, y), over what the view shows of the plane (the area is not used).
    void DrawVectorTiled(int frame, float x, float y, float xs, float ys, bool across, bool down, float areaLeft,
                         float areaTop, float areaWidth, float areaHeight, int colour, float alpha);

    // ---- bounding box and masks
    void ComputeBoundingBox();
    void SetBBox(const BitmapRect& r);
    void SetBBoxMode(uint32_t mode);
    void SetPrecise(bool precise);
    void BuildPreciseMasks();
    /// sprite_collision_mask: kinds 0 precise (pixel AND 0xFF000000 above
    /// tolerance), 1 rectangle, 2 ellipse, 3 diamond.
    void SetCollisionMask(bool separate, int bboxMode, const BitmapRect& r, int kind, uint32_t tolerance);
    void UnpackMasks();
    void FreeMasks();
    /// Mask of a frame; null when masks are not built.
    const CollisionMask* MaskFor(int frame) const;

    // ---- precise collision (after the caller's bounding-box hit)
    bool CollisionPoint(const SpritePlacement& at, int32_t px, int32_t py);
    bool CollisionRectangle(const SpritePlacement& at, const BitmapRect& r);
    bool CollisionEllipse(const SpritePlacement& at, const BitmapRect& r);
    bool CollisionLine(const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool CollisionSprite(const SpritePlacement& at, CSprite* other, const SpritePlacement& otherAt);

    int WrapFrame(int frame) const;

    int32_t bboxMode = 0;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t cullRadius = 0;
    bool precise = true;
    bool masksBuilt = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool maskPerFrame = true;
    bool ownsEntries = false;
    std::vector<CollisionMask> masks;
    std::vector<std::unique_ptr<CBitmap32>> bitmaps;
    std::vector<int> textures;
    std::vector<TexturePageEntry*> entries;
    const char* name = nullptr;
    int32_t index = 0;
    int32_t packageMaskCount = 0;
    const uint8_t* packageMasks = nullptr;
    float playbackSpeed = 30.0f;
    int32_t kind = SPRITE_BITMAP;
    /// Set for a vector sprite read from the package.
    bool vectorFlag = false;
    std::unique_ptr<VectorData> vector;
    /// The skeleton data of a skeleton sprite; null for other kinds.
    std::unique_ptr<CSkeletonSprite> skeleton;

private:
    bool TestPixel(const CollisionMask* mask, int u, int v) const;
    int MaskState(const SpritePlacement& at, const CollisionMask** mask);
    bool AreaHit(const SpritePlacement& at, const BitmapRect& r, bool ellipse);
    bool Culled(float x, float y, float rx, float ry) const;
    void LogDrawError() const;
    void FreeVector();
    bool LoadSkeletonEntry(const ByteView& r, uint64_t at);
    void TakeVector(std::unique_ptr<VectorData> parsed, int32_t xorigin, int32_t yorigin);

    std::vector<TexturePageEntry> m_ownedEntries;
};

/// Culling radius of a frame size and origin: the largest distance from the
/// origin to a corner, rounded up.
int32_t Sprite_CullRadius(int32_t width, int32_t height, int32_t xorigin, int32_t yorigin);
/// True when frames of width x height fit the page entries that describe
/// them (PageEntry_SidesFit); else false with a report on the debug console.
bool Sprite_FrameSidesFit(int64_t width, int64_t height);

/// Bounding box in room pixels (inclusive) of an instance at (x, y) showing
/// the sprite's box with the given scales and angle (degrees,
/// counter-clockwise): the box's corners are placed like the frame's and
/// the result encloses them.
BitmapRect Sprite_InstanceBox(const CSprite& sprite, float x, float y, float xscale, float yscale, float angle);
