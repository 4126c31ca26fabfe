// Slot vertices of a posed skeleton and their submission to the draw batch.
#include "resources/skeleton/skeleton_draw.h"

#include <cstring>

#include "graphics/batch.h"
#include "graphics/mode3d.h"
#include "graphics/texture_table.h"
#include "resources/skeleton/skeleton_kit.h"

namespace {

// Turns the visible attachments of a posed skeleton into coloured, textured triangle lists and
// copies them into the draw batch. The build step walks the slots in draw order, works out one
// packed colour per slot, asks the kit for world positions and emits vertices at a single depth.
// The submit step takes those lists in the same order, so later slots land on top of earlier ones.
// The skeleton must already be posed, because nothing here updates its bones.
uint32_t SkeletonColourChannel(float slot, float skel, uint32_t byte)
{
    return static_cast<uint32_t>(slot * skel * static_cast<float>(byte) / 255.0f * 255.0f) & 0xFF;
}

int SkeletonRegionTexture(const SkeletonKitAtlasRegion* region)
{
    return region != nullptr && region->page != nullptr ? region->page->rendererObject : -1;
}

}  // namespace

uint32_t SkeletonDraw_SlotColour(float slotR, float slotG, float slotB, float slotA, float skelR, float skelG,
                                 float skelB, float skelA, uint32_t colour, float alpha)
{
    // Alpha comes only from the three factors; the top byte of the draw colour is not read. With
    // 1, 0.5 and 0.5 the product is 63.75, which truncates to 63.
    const uint32_t a = static_cast<uint32_t>(slotA * skelA * alpha * 255.0f) & 0xFF;
    const uint32_t r = SkeletonColourChannel(slotR, skelR, colour & 0xFF);
    const uint32_t g = SkeletonColourChannel(slotG, skelG, (colour >> 8) & 0xFF);
    const uint32_t b = SkeletonColourChannel(slotB, skelB, (colour >> 16) & 0xFF);
    // Red moves from the low byte of the draw colour to bits 16-23, so 0x0000FF with every factor
    // 1 gives 0xFFFF0000.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::vector<SkeletonDrawBatch> SkeletonDraw_Build(SkeletonKitSkeleton* skeleton, uint32_t colour, float alpha,
                                                  float z)
{
    std::vector<SkeletonDrawBatch> out;
    if (skeleton == nullptr)
        return out;
    ISkeletonKit& kit = SkeletonKit_Get();
    std::vector<float> world;
    for (SkeletonKitSlot* slot : skeleton->drawOrder) {
        if (slot == nullptr || slot->attachment == nullptr)
            continue;
        const uint32_t c = SkeletonDraw_SlotColour(slot->r, slot->g, slot->b, slot->a, skeleton->r, skeleton->g,
                                                   skeleton->b, skeleton->a, colour, alpha);
        SkeletonDrawBatch batch;
        const SkeletonAttachmentKind kind = slot->attachment->kind;
        if (kind == SkeletonAttachmentKind::Region) {
            auto* region = static_cast<SkeletonKitRegionAttachment*>(slot->attachment);
            float corners[8] = {};
            kit.RegionWorldVertices(region, slot->bone, corners);
            // Corners c1..c4 as the triangles c2, c3, c4 and c4, c1, c2.
            static const int kOrder[6] = {1, 2, 3, 3, 0, 1};
            // Each corner k owns floats 2k and 2k + 1 in both arrays, so the four corners become
            // six vertices.
            for (int k : kOrder)
                batch.vertices.push_back(
                    {corners[2 * k], corners[2 * k + 1], z, c, region->uvs[2 * k], region->uvs[2 * k + 1]});
            batch.texture = SkeletonRegionTexture(region->region);
        } else if (kind == SkeletonAttachmentKind::Mesh || kind == SkeletonAttachmentKind::SkinnedMesh) {
            auto* mesh = static_cast<SkeletonKitMeshAttachment*>(slot->attachment);
            // This counts floats, not vertices: a count of 8 means four x, y pairs. A negative
            // count becomes 0, and then every index is skipped.
            const size_t count = mesh->vertexCount > 0 ? static_cast<size_t>(mesh->vertexCount) : 0;
            world.assign(count, 0.0f);
            if (kind == SkeletonAttachmentKind::Mesh)
                kit.MeshWorldVertices(mesh, slot, world.data());
            else
                kit.SkinnedMeshWorldVertices(mesh, slot, world.data());
            for (int index : mesh->triangles) {
                // Indices past the vertices or texture coordinates are skipped.
                const size_t i = static_cast<size_t>(index) * 2;
                // With a count of 8, index 3 reads floats 6 and 7 and passes, while index 4 would
                // need float 8 and is dropped.
                if (index < 0 || i + 1 >= count || i + 1 >= mesh->uvs.size())
                    continue;
                batch.vertices.push_back({world[i], world[i + 1], z, c, mesh->uvs[i], mesh->uvs[i + 1]});
            }
            // Skipped indices can leave a partial triangle, and a triangle list needs multiples of
            // three: 8 vertices are cut to 6.
            batch.vertices.resize(batch.vertices.size() / 3 * 3);
            batch.texture = SkeletonRegionTexture(mesh->region);
        } else {
            continue;
        }
        if (!batch.vertices.empty())
            out.push_back(std::move(batch));
    }
    return out;
}

void SkeletonDraw_Slots(SkeletonKitSkeleton* skeleton, uint32_t colour, float alpha)
{
    for (const SkeletonDrawBatch& batch : SkeletonDraw_Build(skeleton, colour, alpha, GR_3D_GetDepth())) {
        DeviceTexture* texture = batch.texture >= 0 ? TextureTable_Device(batch.texture) : nullptr;
        const int n = static_cast<int>(batch.vertices.size());
        void* dest = AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, n);
        // Without space from the batch this slot is left out and the loop goes on to the next.
        if (dest != nullptr)
            std::memcpy(dest, batch.vertices.data(), batch.vertices.size() * sizeof(VertexPosColourUV));
    }
}
