// The null skeleton kit: nothing loads, so every skeleton is invalid.
#include "resources/skeleton/skeleton_kit.h"

namespace {

// Supplies a skeleton kit whose load calls return null, and holds the pointer to the kit in use,
// which starts as this one. A sprite loading through it stops at its first step, for want of an
// atlas.
class NullSkeletonKit final : public ISkeletonKit {
public:
    SkeletonKitAtlas* AtlasFromText(const char*, size_t, const char*) override { return nullptr; }
    SkeletonKitAtlas* AtlasFromFile(const char*) override { return nullptr; }
    SkeletonKitReader* CreateJsonReader(SkeletonKitAtlas*) override { return nullptr; }
    const char* ReaderError(const SkeletonKitReader*) override { return "skeleton animation is not available"; }
    SkeletonKitData* DataFromJsonText(SkeletonKitReader*, const char*, size_t) override { return nullptr; }
    SkeletonKitData* DataFromJsonFile(SkeletonKitReader*, const char*) override { return nullptr; }
    void DisposeAtlas(SkeletonKitAtlas*) override {}
    void DisposeReader(SkeletonKitReader*) override {}
    void DisposeData(SkeletonKitData*) override {}
};

NullSkeletonKit s_nullKit;
ISkeletonKit* s_kit = &s_nullKit;

}  // namespace

ISkeletonKit& SkeletonKit_Get() { return *s_kit; }

// Null puts the built-in kit back, so s_kit is never null. The kit is not owned and must outlive
// its use here.
void SkeletonKit_Set(ISkeletonKit* kit) { s_kit = kit != nullptr ? kit : &s_nullKit; }
