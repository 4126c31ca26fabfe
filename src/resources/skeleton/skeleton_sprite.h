// CSkeletonSprite: the skeleton data of one skeleton-kind sprite (atlas,
// JSON reader and skeleton data of the installed kit). Valid only when all
// three loaded.
#pragma once

#include <cstdint>

struct SkeletonKitAtlas;
struct SkeletonKitReader;
struct SkeletonKitData;

/// Frame count of a skeleton sprite: its animations run on without end.
constexpr int32_t kSkeletonFrameCount = 0x7FFFFFFF;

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
    bool IsValid() const { return m_atlas != nullptr && m_reader != nullptr && m_data != nullptr; }
    void Free();

private:
    SkeletonKitAtlas* m_atlas = nullptr;
    SkeletonKitReader* m_reader = nullptr;
    SkeletonKitData* m_data = nullptr;
};
