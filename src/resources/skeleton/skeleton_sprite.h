// CSkeletonSprite: the skeleton data of one skeleton-kind sprite (atlas,
// JSON reader and skeleton data of the installed kit). Valid only when all
// three loaded.
#pragma once

#include <cstdint>

struct SkeletonKitAtlas;
struct SkeletonKitReader;
struct SkeletonKitData;
struct SkeletonKitBounds;

/// Frame count of a skeleton sprite: its animations run on without end.
constexpr int32_t kSkeletonFrameCount = 0x7FFFFFFF;

class CSkeletonInstance;

class CSkeletonSprite {
public:
    CSkeletonSprite() = default;
    ~CSkeletonSprite();
    CSkeletonSprite(const CSkeletonSprite&) = delete;
    CSkeletonSprite& operator=(const CSkeletonSprite&) = delete;

    /// From the package: the scrambled JSON text (jsonLength bytes), the
    /// atlas text (atlasLength) and the page image (imageLength) that follow
    /// it; the texts are restored into copies. False when not valid.
    bool LoadFromData(const uint8_t* json, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageLength,
                      int32_t pageWidth, int32_t pageHeight);
    /// From files: "<dir><base>.atlas" and "<dir><base>.json" of a path
    /// "<dir><base>.json" (read through the file sandbox by the kit's file
    /// hook). False when not valid.
    bool LoadFromFile(const char* path);
    bool LoadFiles(const char* name, const char* directory);
    bool IsValid() const { return m_atlas != nullptr && m_reader != nullptr && m_data != nullptr; }
    void Free();
    SkeletonKitData* Data() const { return m_data; }

    /// A bound skeleton state over this sprite's data, or null when the sprite
    /// is not valid or binding made no skeleton (nothing is kept then).
    CSkeletonInstance* NewInstance() const;

    /// Poses and draws: on `own` (an instance's state, whose changes persist)
    /// when given, else on a temporary state. Null names: the first
    /// animation, the default skin; a named animation or skin is set only when
    /// it differs from the current one.
    void Draw(const char* animation, const char* skin, int32_t frame, float x, float y, float xscale, float yscale,
              float angle, uint32_t colour, float alpha, CSkeletonInstance* own) const;
    /// Always on a temporary state, posed at a time in seconds.
    void DrawTime(const char* animation, const char* skin, float seconds, float x, float y, float xscale,
                  float yscale, float angle, uint32_t colour, float alpha) const;

    /// What sprite drawing calls: the instance being drawn poses and draws
    /// its own state (firing its pose event), else as Draw without names.
    void DrawFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                   float alpha) const;
    /// The bounds of a temporary state posed at a frame of an animation (the
    /// first one when none is named), in the current draw colour.
    void DrawCollision(const char* animation, int32_t frame, float x, float y, float xscale, float yscale,
                       float angle) const;
    /// The box, then every polygon closed, as lines.
    static void DrawBounds(const SkeletonKitBounds* bounds);

private:
    SkeletonKitAtlas* m_atlas = nullptr;
    SkeletonKitReader* m_reader = nullptr;
    SkeletonKitData* m_data = nullptr;
};
