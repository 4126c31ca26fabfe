// Drawing a posed skeleton: the visible attachments of its slots, in draw
// order, as textured triangle lists.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/render_device.h"

struct SkeletonKitSkeleton;

/// One slot's triangles on the texture of its region's page (-1: none).
struct SkeletonDrawBatch {
    int texture = -1;
    std::vector<VertexPosColourUV> vertices;
};

/// The vertex colour 0xAARRGGBB of a slot from the slot, skeleton, draw
/// colour (0xBBGGRR) and alpha.
uint32_t SkeletonDraw_SlotColour(float slotR, float slotG, float slotB, float slotA, float skelR, float skelG,
                                 float skelB, float skelA, uint32_t colour, float alpha);
/// The triangle lists of every drawn slot, at depth z.
std::vector<SkeletonDrawBatch> SkeletonDraw_Build(SkeletonKitSkeleton* skeleton, uint32_t colour, float alpha,
                                                  float z);
/// Builds and appends them to the draw batch at the current drawing depth.
void SkeletonDraw_Slots(SkeletonKitSkeleton* skeleton, uint32_t colour, float alpha);
