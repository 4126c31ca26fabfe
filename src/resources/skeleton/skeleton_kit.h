// The skeletal-animation kit the skeleton records load and pose through. The
// runtime ships a null kit whose loads fail, so skeleton sprites take their
// failure paths; another kit (or a test double) can be installed in its
// place. The records below are the kit objects' fields the runtime reads or
// writes; everything else about them is the kit's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SkeletonKitAtlas;
struct SkeletonKitReader;
struct SkeletonKitAttachmentLoader;

struct SkeletonKitAtlasPage {
    std::string name;
    int width = 0;
    int height = 0;
    int rendererObject = -1;  // texture id of the texture table, -1 for none
};

struct SkeletonKitAtlasRegion {
    std::string name;
    int x = 0, y = 0;  // position on the page
    SkeletonKitAtlasPage* page = nullptr;
};

struct SkeletonKitBoneData {
    std::string name;
    SkeletonKitBoneData* parent = nullptr;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonKitBone {
    SkeletonKitBoneData* data = nullptr;
    SkeletonKitBone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float worldX = 0, worldY = 0, worldRotation = 0, worldScaleX = 1, worldScaleY = 1;
};

struct SkeletonKitSlotData {
    std::string name;
    SkeletonKitBoneData* boneData = nullptr;
    std::string attachmentName;  // empty: none in the setup pose
};

enum class SkeletonAttachmentKind { Region = 0, BoundingBox = 1, Mesh = 2, SkinnedMesh = 3 };

struct SkeletonKitAttachment {
    std::string name;
    SkeletonAttachmentKind kind = SkeletonAttachmentKind::Region;
};

struct SkeletonKitRegionAttachment : SkeletonKitAttachment {
    float x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, width = 0, height = 0;
    SkeletonKitAtlasRegion* region = nullptr;
    float uvs[8] = {};
};

// Mesh and skinned mesh: vertexCount is the count of x, y coordinates.
struct SkeletonKitMeshAttachment : SkeletonKitAttachment {
    int vertexCount = 0;
    std::vector<float> uvs;
    std::vector<int> triangles;
    SkeletonKitAtlasRegion* region = nullptr;
};

struct SkeletonKitSlot {
    SkeletonKitSlotData* data = nullptr;
    SkeletonKitBone* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    SkeletonKitAttachment* attachment = nullptr;
};

struct SkeletonKitSkin {
    std::string name;
};

struct SkeletonKitAnimation {
    std::string name;
    float duration = 0;  // seconds
};

struct SkeletonKitData {
    std::vector<SkeletonKitAnimation*> animations;
    std::vector<SkeletonKitSkin*> skins;
    SkeletonKitSkin* defaultSkin = nullptr;
    std::vector<SkeletonKitSlotData*> slots;
};

struct SkeletonKitSkeleton {
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    float r = 1, g = 1, b = 1, a = 1;
    SkeletonKitBone* root = nullptr;
    std::vector<SkeletonKitSlot*> slots;
    std::vector<SkeletonKitSlot*> drawOrder;
    SkeletonKitSkin* skin = nullptr;
};

struct SkeletonKitTrack {
    SkeletonKitAnimation* animation = nullptr;
};

struct SkeletonKitAnimationStateData;

struct SkeletonKitAnimationState {
    std::vector<SkeletonKitTrack*> tracks;  // a null entry is an empty track
};

// Bounding-box polygons of the visible slots (x, y pairs, world space) and
// the box around them.
struct SkeletonKitBounds {
    std::vector<std::vector<float>> polygons;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class ISkeletonKit {
public:
    virtual ~ISkeletonKit() = default;
    /// An atlas from its text (pages and regions); null when it cannot be read.
    virtual SkeletonKitAtlas* AtlasFromText(const char* text, size_t length, const char* directory) = 0;
    /// An atlas from a file; null when the file cannot be read.
    virtual SkeletonKitAtlas* AtlasFromFile(const char* path) = 0;
    /// A skeleton-JSON reader over an atlas; it keeps the error of a failed read.
    virtual SkeletonKitReader* CreateJsonReader(SkeletonKitAtlas* atlas) = 0;
    virtual const char* ReaderError(const SkeletonKitReader* reader) = 0;
    /// Skeleton data from JSON text or a JSON file; null on failure.
    virtual SkeletonKitData* DataFromJsonText(SkeletonKitReader* reader, const char* text, size_t length) = 0;
    virtual SkeletonKitData* DataFromJsonFile(SkeletonKitReader* reader, const char* path) = 0;
    virtual void DisposeAtlas(SkeletonKitAtlas* atlas) = 0;
    virtual void DisposeReader(SkeletonKitReader* reader) = 0;
    virtual void DisposeData(SkeletonKitData* data) = 0;

    // Posing and playing. The defaults are the null kit's: nothing is made.
    /// The first page and region of an atlas (null when it has none).
    virtual SkeletonKitAtlasPage* AtlasFirstPage(SkeletonKitAtlas*) { return nullptr; }
    virtual SkeletonKitAtlasRegion* AtlasFirstRegion(SkeletonKitAtlas*) { return nullptr; }
    virtual SkeletonKitAnimation* FindAnimation(SkeletonKitData*, const char*) { return nullptr; }
    virtual SkeletonKitSkeleton* CreateSkeleton(SkeletonKitData*) { return nullptr; }
    /// False when the data has no skin of that name.
    virtual bool SetSkinByName(SkeletonKitSkeleton*, const char*) { return false; }
    virtual void SetSlotsToSetupPose(SkeletonKitSkeleton*) {}
    virtual void UpdateWorldTransform(SkeletonKitSkeleton*) {}
    virtual SkeletonKitBone* FindBone(SkeletonKitSkeleton*, const char*) { return nullptr; }
    virtual SkeletonKitSlot* FindSlot(SkeletonKitSkeleton*, const char*) { return nullptr; }
    /// -1 when there is no such slot.
    virtual int FindSlotIndex(SkeletonKitSkeleton*, const char*) { return -1; }
    virtual SkeletonKitAnimationStateData* CreateStateData(SkeletonKitData*) { return nullptr; }
    virtual void SetMix(SkeletonKitAnimationStateData*, const char*, const char*, float) {}
    virtual SkeletonKitAnimationState* CreateState(SkeletonKitAnimationStateData*) { return nullptr; }
    virtual void SetAnimation(SkeletonKitAnimationState*, int, SkeletonKitAnimation*, bool) {}
    virtual void ClearTrack(SkeletonKitAnimationState*, int) {}
    virtual void UpdateState(SkeletonKitAnimationState*, float) {}
    virtual void ApplyState(SkeletonKitAnimationState*, SkeletonKitSkeleton*) {}
    virtual SkeletonKitBounds* CreateBounds() { return nullptr; }
    virtual void UpdateBounds(SkeletonKitBounds*, SkeletonKitSkeleton*, bool) {}
    virtual bool BoundsContainsPoint(SkeletonKitBounds*, float, float) { return false; }
    virtual bool BoundsIntersectsSegment(SkeletonKitBounds*, float, float, float, float) { return false; }
    /// Four world corners (eight floats) of a region attachment from its bone.
    virtual void RegionWorldVertices(SkeletonKitRegionAttachment*, SkeletonKitBone*, float*) {}
    /// One x, y pair per mesh vertex, from the slot.
    virtual void MeshWorldVertices(SkeletonKitMeshAttachment*, SkeletonKitSlot*, float*) {}
    virtual void SkinnedMeshWorldVertices(SkeletonKitMeshAttachment*, SkeletonKitSlot*, float*) {}
    virtual SkeletonKitAttachment* SkinAttachment(SkeletonKitSkin*, int, const char*) { return nullptr; }
    virtual void SetSlotAttachment(SkeletonKitSlot* slot, SkeletonKitAttachment* attachment)
    {
        slot->attachment = attachment;
    }
    // Attachments made from sprites.
    virtual SkeletonKitAtlasPage* NewAtlasPage(const char*) { return nullptr; }
    virtual SkeletonKitAtlasRegion* NewAtlasRegion(const char*, SkeletonKitAtlasPage*, const float*, int, int)
    {
        return nullptr;
    }
    /// A one-page, one-region atlas owning both (also when it fails: the
    /// kit then disposes them).
    virtual SkeletonKitAtlas* NewAtlas(SkeletonKitAtlasPage*, SkeletonKitAtlasRegion*) { return nullptr; }
    virtual SkeletonKitAttachmentLoader* CreateAttachmentLoader(SkeletonKitAtlas*) { return nullptr; }
    virtual SkeletonKitRegionAttachment* NewRegionAttachment(SkeletonKitAttachmentLoader*, SkeletonKitSkin*,
                                                             const char*, const char*)
    {
        return nullptr;
    }
    virtual void UpdateRegionOffset(SkeletonKitRegionAttachment*) {}
    virtual void SetYDown(bool) {}
    virtual void DisposeSkeleton(SkeletonKitSkeleton*) {}
    virtual void DisposeStateData(SkeletonKitAnimationStateData*) {}
    virtual void DisposeState(SkeletonKitAnimationState*) {}
    virtual void DisposeBounds(SkeletonKitBounds*) {}
    virtual void DisposeAttachment(SkeletonKitAttachment*) {}
    virtual void DisposeAttachmentLoader(SkeletonKitAttachmentLoader*) {}
};

/// The installed kit: the null kit unless another was set.
ISkeletonKit& SkeletonKit_Get();
/// Installs a kit (null: the null kit again). The kit must outlive every
/// skeleton record loaded through it.
void SkeletonKit_Set(ISkeletonKit* kit);

// Host hooks the kit calls.
/// The whole file of a path through the file sandbox (save area first, then
/// the game folder); false when it is in neither place.
bool Skeleton_ReadFile(const char* path, std::vector<uint8_t>* out);
/// Gives a page its texture: the package's page image while a package
/// skeleton loads, else the image file at `imagePath` (save area first, then
/// the game folder). A page whose image cannot be read or decoded gets none.
void Skeleton_CreateAtlasPageTexture(SkeletonKitAtlasPage* page, const char* imagePath);
/// Page textures stay in the texture table: nothing to do.
void Skeleton_DisposeAtlasPageTexture(SkeletonKitAtlasPage* page);
/// The package page image the next page texture is made from (null: none).
void Skeleton_SetPendingPage(const uint8_t* image, uint32_t length, int32_t width, int32_t height);
