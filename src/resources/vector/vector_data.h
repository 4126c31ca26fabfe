// Vector artwork of a vector sprite: pre-triangulated shapes, bitmaps and a
// timeline of frames that place them as display objects. The records are
// parsed from a vector data block by VectorData_Parse, which bounds every
// count and length by the bytes the block holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/vector_matrix.h"

/// Vector units are twentieths of a pixel.
constexpr float kVectorScale = 0.05f;
/// A mesh draws at most this many vertices of each kind.
constexpr uint32_t kVectorMaxPoints = 65536;

enum VectorItemType : int32_t { VECTOR_ITEM_EMPTY = 0, VECTOR_ITEM_SHAPE = 1, VECTOR_ITEM_BITMAP = 2 };
enum VectorFillKind : int32_t { VECTOR_FILL_SOLID = 1, VECTOR_FILL_GRADIENT = 2, VECTOR_FILL_BITMAP = 3 };
enum VectorGradientType : int32_t { VECTOR_GRADIENT_LINEAR = 0, VECTOR_GRADIENT_RADIAL = 1 };

struct VectorPoint {
    float x = 0.0f, y = 0.0f;
};

/// The row-vector 4 x 4 matrix of the six stored values (a, c, tx, b, d,
/// ty), which map (x, y) to (a x + c y + tx, b x + d y + ty).
Matrix VectorMatrix_FromSix(const float six[6]);
/// (x, y) through the 2D part of a row-vector matrix.
VectorPoint VectorMatrix_Apply(const Matrix& t, float x, float y);

struct VectorStop {
    int32_t ratio = 0;      // 0..255
    uint32_t colour = 0;    // 0xAARRGGBB
};

struct VectorFill {
    int32_t kind = 0;
    uint32_t colour = 0;                 // solid
    int32_t gradientType = 0;            // gradient
    std::vector<VectorStop> stops;       // gradient
    int32_t bitmapFillType = 0;          // bitmap: 0 and 2 repeat, 1 and 3 clamp
    int32_t bitmapId = 0;                // bitmap
    int32_t bitmapIndex = -1;            // bitmap: position of the bitmap item, -1 none
    Matrix transform{};              // gradient and bitmap
    int32_t textureId = -1;              // gradient texture
};

struct VectorMesh {
    uint32_t reserved = 0;
    int32_t fillIndex = -1;
    int32_t lineIndex = -1;
    std::vector<VectorPoint> vertices;
    std::vector<uint16_t> pairs;
    std::vector<uint16_t> fillTriangles;   // 3 per triangle, all below the vertex count
    std::vector<VectorPoint> lineVertices;
    std::vector<uint16_t> lineTriangles;   // 3 per triangle, all below the line vertex count
    std::vector<uint16_t> fillEdges;       // 2 per edge, all below the vertex count
    std::vector<VectorPoint> fillExtrusions;
    std::vector<uint16_t> lineEdges;       // 2 per edge, all below the line vertex count
    std::vector<VectorPoint> lineExtrusions;
};

struct VectorShapeGroup {
    std::vector<std::unique_ptr<VectorFill>> fills;  // null for a fill of another kind
    std::vector<uint32_t> lineColours;               // 0xAARRGGBB
    std::vector<VectorMesh> meshes;
};

struct VectorItem {
    int32_t type = VECTOR_ITEM_EMPTY;
    int32_t id = 0;
    uint32_t unused[4] = {};                  // shape
    std::vector<VectorShapeGroup> groups;     // shape
    int32_t textureId = -1;                   // bitmap
    int32_t width = 0, height = 0;            // bitmap: size of the decoded image
    std::vector<uint32_t> pixels;             // bitmap: decoded 0xAARRGGBB, until the texture is made
};

struct VectorObject {
    int32_t shapeFlag = 0;
    int32_t itemIndex = 0;
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t multiply[4] = {256, 256, 256, 256};   // red, green, blue, alpha
    int32_t add[4] = {};
    int32_t fringeAdd[4] = {};
    int32_t bounds[4] = {};
    Matrix transform{};
};

struct VectorFrame {
    int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::vector<VectorObject> objects;
};

struct VectorTimeline {
    uint32_t unused = 0;
    float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
    std::vector<VectorFrame> frames;
};

/// An image of one repeat of a tiled frame (vector_tiles.cpp), kept for
/// the next draw that looks the same: the frame, the draw's device colour,
/// the anti-aliasing in force, the image's sides and mirroring and which
/// axes wrap.
struct VectorCellImage {
    int32_t frame = 0;
    uint32_t colour = 0;
    bool aa = false;
    float aaLevel = 0.0f;
    int32_t width = 0, height = 0;
    bool flipX = false, flipY = false, wrapX = false, wrapY = false;
    /// Its texture-table id, in the table generation it was made in.
    int32_t textureId = -1;
    uint32_t generation = 0;
    uint64_t used = 0;
};

struct VectorData {
    uint32_t version = 4;
    std::vector<VectorItem> items;
    VectorTimeline timeline;
    int32_t maskWidth = 0, maskHeight = 0;
    /// Collision masks decoded from the runs: maskWidth x maskHeight bytes, 1 = solid.
    std::vector<std::vector<uint8_t>> masks;
    /// Images of tiled repeats, a few at most; freed with the textures.
    std::vector<VectorCellImage> cellImages;
};

/// Parses a vector data block of `size` bytes. False (out left empty) when a
/// count, length or index runs past the block; triangles and edges naming a
/// vertex that does not exist are dropped.
bool VectorData_Parse(const uint8_t* data, size_t size, VectorData* out);

/// Decodes a bitmap item's pixels by bitmap kind; false leaves it without
/// pixels. Sizes are capped at the largest texture side.
bool VectorBitmap_Decode(int32_t kind, int32_t width, int32_t height, const uint8_t* a, uint32_t lengthA,
                         const uint8_t* b, uint32_t lengthB, const uint8_t* c, uint32_t lengthC,
                         const uint8_t* tables, uint32_t tablesLength, VectorItem* item);

/// Colour of a gradient at a ratio (0..255), 0xAARRGGBB; 0 without stops.
uint32_t VectorGradient_ColourAt(const VectorFill& fill, int32_t ratio);
/// Pixels of a gradient's texture: 256 x 1 for linear, 64 x 64 for radial;
/// false for another type.
bool VectorGradient_Pixels(const VectorFill& fill, int* width, int* height, std::vector<uint32_t>* pixels);

/// Draws one display object of a frame through matrix `m` (gradient
/// coordinates through `g`); colours are device 0xAARRGGBB. Returns the
/// triangles submitted.
int Vector_DrawObject(const VectorData& data, const VectorObject& object, const Matrix& m, const Matrix& g,
                      uint32_t drawColour, uint32_t fringeColour, bool aa);
