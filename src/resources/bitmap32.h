// CBitmap32: the in-memory image of every frame made at run time: a width,
// a height and one 0xAARRGGBB word per pixel, rows top first. Invalid
// (empty) bitmaps ignore every edit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CStream;

struct BitmapRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CBitmap32 {
public:
    CBitmap32() = default;
    virtual ~CBitmap32() = default;

    /// Copy of width x height words; opaque unless keepAlpha (then the words
    /// are taken as they are). Then the two load options (remove background,
    /// and with it smooth edges).
    void InitFromPixels(const uint32_t* argb, int width, int height, bool removeBackground, bool smooth,
                        bool keepAlpha);
    void InitCopy(const CBitmap32& source);
    /// Valid only when the source is and the rectangle lies inside it.
    void InitPart(const CBitmap32& source, int x, int y, int width, int height);
    /// Sides of 0 or less become 1; colour 0xBBGGRR, opaque.
    void InitSolid(int width, int height, uint32_t colour);
    /// Gradient kinds 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse,
    /// 4 double horizontal, 5 double vertical; opaque.
    void InitGradient(int width, int height, uint32_t colour1, uint32_t colour2, int kind);
    /// Stream forms 540 (zlib block) and 800 (plain block); anything else,
    /// or a pixel block shorter than width x height words, is invalid.
    void InitFromStream(CStream* stream);
    /// Stream form 540.
    void WriteToStream(CStream* stream) const;

    void Assign(const CBitmap32& source) { InitCopy(source); }
    void RemoveBackground();
    void SmoothEdges();
    void BleedTransparentColour();
    void SetAlpha(uint8_t alpha);
    /// Alpha = min(own alpha, brightness of the other's pixel).
    void SetAlphaFromBitmap(const CBitmap32* other);
    /// Nearest-neighbour resize.
    void Stretch(int width, int height);
    /// Inclusive box of the pixels with alpha above 0; (w-1, h-1, 0, 0)
    /// when none; all 0 for an invalid bitmap.
    BitmapRect GetOpaqueBounds() const;
    void FreePixels();

    bool IsValid() const { return m_valid; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const uint32_t* GetData() const { return m_pixels.data(); }
    uint32_t* GetData() { return m_pixels.data(); }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

private:
    void Reset(int width, int height);

    bool m_valid = false;
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
};
