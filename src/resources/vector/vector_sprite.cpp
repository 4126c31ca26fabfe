// A sprite's vector artwork: loading from a block or a ".qvs" file, the
// textures of its gradients and bitmaps, its size, box and masks.
#include <cmath>
#include <algorithm>
#include <climits>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/texture_table.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"

namespace {

// Turns CPU-side artwork into textures and stores the ids in the items and fills. TakeVector runs
// it once on fresh data; FreeVectorTextures is its counterpart.
void MakeVectorTextures(VectorData* data)
{
    for (VectorItem& item : data->items) {
        if (item.type == VECTOR_ITEM_BITMAP && !item.pixels.empty()) {
            item.textureId = TextureTable_CreateFromPixels(item.width, item.height, item.pixels.data());
            // clear() alone keeps the capacity, so shrink_to_fit asks for the memory back. From
            // here the texture is the item's only copy of the bitmap.
            item.pixels.clear();
            item.pixels.shrink_to_fit();
        }
        for (VectorShapeGroup& g : item.groups) {
            for (auto& fill : g.fills) {
                if (fill == nullptr || fill->kind != VECTOR_FILL_GRADIENT)
                    continue;
                int w = 0, h = 0;
                std::vector<uint32_t> pixels;
                if (VectorGradient_Pixels(*fill, &w, &h, &pixels))
                    fill->textureId = TextureTable_CreateFromPixels(w, h, pixels.data());
            }
        }
    }
}

// Ids go back to -1 as they are freed, so a second call on the same data frees nothing twice.
void FreeVectorTextures(VectorData* data)
{
    for (VectorItem& item : data->items) {
        if (item.textureId >= 0)
            TextureTable_Free(item.textureId);
        item.textureId = -1;
        for (VectorShapeGroup& g : item.groups)
            for (auto& fill : g.fills)
                if (fill != nullptr && fill->textureId >= 0) {
                    TextureTable_Free(fill->textureId);
                    fill->textureId = -1;
                }
    }
    // An image made under an earlier texture table is forgotten without a free, as its id no
    // longer belongs to this sprite.
    for (const VectorCellImage& c : data->cellImages)
        if (c.generation == TextureTable_Generation())
            TextureTable_Free(c.textureId);
    data->cellImages.clear();
}

// Cuts toward zero: 31.9 gives 31, -0.5 gives 0. NaN, infinities and magnitudes from 2.0e9 up give
// 0, because converting a float outside the int32_t range is undefined.
int32_t Truncate(float v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f ? static_cast<int32_t>(v) : 0; }

}  // namespace

void CSprite::FreeVector()
{
    // The texture ids live inside the data, so they must be freed before the reset.
    if (vector != nullptr)
        FreeVectorTextures(vector.get());
    vector.reset();
    vectorFlag = false;
}

bool CSprite::LoadVectorData(const uint8_t* data, size_t size, int32_t xorigin, int32_t yorigin)
{
    auto parsed = std::make_unique<VectorData>();
    // A failed parse touches only the local object; the sprite keeps its present artwork.
    if (!VectorData_Parse(data, size, parsed.get()))
        return false;
    TakeVector(std::move(parsed), xorigin, yorigin);
    return true;
}

void CSprite::TakeVector(std::unique_ptr<VectorData> parsed, int32_t xorigin, int32_t yorigin)
{
    // FreeVector clears vectorFlag, yet the choices below depend on it, so it is carried across
    // the call.
    bool fromPackage = vectorFlag;
    FreeVector();
    vectorFlag = fromPackage;
    MakeVectorTextures(parsed.get());
    vector = std::move(parsed);
    const VectorTimeline& t = vector->timeline;

    FreeMasks();
    if (!vector->masks.empty()) {
        width = vector->maskWidth;
        height = vector->maskHeight;
        if (!vectorFlag)
            precise = true;
        if (precise) {
            masks.resize(vector->masks.size());
            for (size_t i = 0; i < masks.size(); ++i)
                masks[i].bytes = std::move(vector->masks[i]);
            // Masks are per frame only when the counts match: 8 masks for 8 frames do, 1 mask for
            // 8 frames does not.
            maskPerFrame = masks.size() == t.frames.size();
            masksBuilt = true;
        }
        vector->masks.clear();
    } else {
        // The size runs from coordinate 0, not from the artwork's left edge: xmin 4 and xmax 36.8
        // give width 36.
        width = Truncate(t.xmax);
        height = Truncate(t.ymax);
        if (!vectorFlag)
            precise = false;
    }
    if (!vectorFlag) {
        bboxMode = 0;
        preload = true;
    }
    // A flagged sprite that is not precise keeps its own box and origin, and the origin arguments
    // are ignored.
    if (!vectorFlag || precise) {
        bboxLeft = Truncate(t.xmin);
        bboxTop = Truncate(t.ymin);
        bboxRight = Truncate(t.xmax);
        bboxBottom = Truncate(t.ymax);
        xOrigin = xorigin;
        yOrigin = yorigin;
    }
    frameCount = static_cast<int32_t>(t.frames.size());
    transparent = true;
    // The largest distance from the origin to a corner of the box.
    double best = 0.0;
    // 64-bit corners keep the subtraction from overflowing. A box from 0,0 to 30,40 with its
    // origin at 0,0 gives radius 50.
    const int64_t cx[2] = {bboxLeft, bboxRight}, cy[2] = {bboxTop, bboxBottom};
    for (int64_t x : cx)
        for (int64_t y : cy) {
            double dx = static_cast<double>(x - xOrigin), dy = static_cast<double>(y - yOrigin);
            best = std::max(best, std::sqrt(dx * dx + dy * dy));
        }
    cullRadius = best < 2.0e9 ? static_cast<int32_t>(best) : INT32_MAX;
}

bool CSprite::LoadVectorFile(const char* fileName, int32_t xorigin, int32_t yorigin)
{
    if (fileName == nullptr)
        return false;
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadExistingFile(fileName, &size);
    if (data == nullptr)
        return false;
    auto parsed = std::make_unique<VectorData>();
    // The size test comes first, so a negative size never turns into a huge size_t.
    bool ok = size > 0 && VectorData_Parse(data, static_cast<size_t>(size), parsed.get());
    // Freed before the result is looked at, so both outcomes release it; the parsed data must not
    // point into this buffer.
    MemoryManager_Free(data);
    if (!ok)
        return false;
    // The old frames go only once the new artwork has been read.
    const char* slotName = name;
    int32_t slotIndex = index;
    Clear();
    name = slotName;
    index = slotIndex;
    kind = SPRITE_VECTOR;
    TakeVector(std::move(parsed), xorigin, yorigin);
    return true;
}
