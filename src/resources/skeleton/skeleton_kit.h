// The skeletal-animation kit the skeleton records load through. The runtime
// ships a null kit whose loads fail, so skeleton sprites take their failure
// paths; another kit (or a test double) can be installed in its place.
#pragma once

#include <cstddef>

struct SkeletonKitAtlas;
struct SkeletonKitReader;
struct SkeletonKitData;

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
};

/// The installed kit: the null kit unless another was set.
ISkeletonKit& SkeletonKit_Get();
/// Installs a kit (null: the null kit again). The kit must outlive every
/// skeleton record loaded through it.
void SkeletonKit_Set(ISkeletonKit* kit);
