// Setup and current bone values of a skeleton state read into and written
// from ds_maps.
#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/rvalue.h"
#include "resources/skeleton/skeleton_bones.h"
#include "resources/skeleton/skeleton_instance.h"

namespace {

// Ties a map key to the matching field in a bone's current state and in its setup data.
struct SkeletonBoneKey {
    const char* key;
    float SkeletonKitBone::* bone;
    float SkeletonKitBoneData::* data;
};

// All four methods below loop over this table, so reading and writing agree on the key names and a
// new row takes effect in each of them.
const SkeletonBoneKey kSkeletonBoneKeys[] = {
    {"x", &SkeletonKitBone::x, &SkeletonKitBoneData::x},
    {"y", &SkeletonKitBone::y, &SkeletonKitBoneData::y},
    {"angle", &SkeletonKitBone::rotation, &SkeletonKitBoneData::rotation},
    {"xscale", &SkeletonKitBone::scaleX, &SkeletonKitBoneData::scaleX},
    {"yscale", &SkeletonKitBone::scaleY, &SkeletonKitBoneData::scaleY},
};

}  // namespace

// Reads the setup values, not the current pose. Bone and map are both checked before the first
// write, so a failed call adds nothing to the map.
bool CSkeletonInstance::GetBoneData(const char* bone, int32_t map) const
{
    SkeletonKitBone* found = IsBound() && bone != nullptr ? SkeletonKit_Get().FindBone(m_skeleton, bone) : nullptr;
    if (found == nullptr || found->data == nullptr || DsMap_Get(map) == nullptr)
        return false;
    const SkeletonKitBoneData* data = found->data;
    DsMap_AddReal(map, "length", data->length);
    for (const SkeletonBoneKey& k : kSkeletonBoneKeys)
        DsMap_AddReal(map, k.key, data->*k.data);
    // A root bone has no parent, and its map then gets no such key from this call.
    if (data->parent != nullptr)
        DsMap_AddString(map, "parent", data->parent->name.c_str());
    return true;
}

// Writes through the bone's data pointer and leaves the bone's current values alone. Keys the map
// lacks keep their old value, so a partial map is fine and even an empty one returns true. A
// "parent" entry is not read.
bool CSkeletonInstance::SetBoneData(const char* bone, int32_t map)
{
    SkeletonKitBone* found = IsBound() && bone != nullptr ? SkeletonKit_Get().FindBone(m_skeleton, bone) : nullptr;
    CDS_Map* values = DsMap_Get(map);
    if (found == nullptr || found->data == nullptr || values == nullptr)
        return false;
    SkeletonBones_MapReal(values, "length", &found->data->length);
    for (const SkeletonBoneKey& k : kSkeletonBoneKeys)
        SkeletonBones_MapReal(values, k.key, &(found->data->*k.data));
    return true;
}

bool CSkeletonInstance::GetBoneState(const char* bone, int32_t map) const
{
    SkeletonKitBone* found = IsBound() && bone != nullptr ? SkeletonKit_Get().FindBone(m_skeleton, bone) : nullptr;
    // Setup data is not required here, unlike in GetBoneData, because the values come from the
    // bone itself.
    if (found == nullptr || DsMap_Get(map) == nullptr)
        return false;
    for (const SkeletonBoneKey& k : kSkeletonBoneKeys)
        DsMap_AddReal(map, k.key, found->*k.bone);
    // These go out only: SetBoneState ignores the world keys, so changing them in the map and
    // writing it back has no effect.
    DsMap_AddReal(map, "worldX", found->worldX);
    DsMap_AddReal(map, "worldY", found->worldY);
    DsMap_AddReal(map, "worldAngle", found->worldRotation);
    DsMap_AddReal(map, "worldScaleX", found->worldScaleX);
    DsMap_AddReal(map, "worldScaleY", found->worldScaleY);
    // The name is stored in the parent's setup data, so both pointers have to be present.
    if (found->parent != nullptr && found->parent->data != nullptr)
        DsMap_AddString(map, "parent", found->parent->data->name.c_str());
    return true;
}

// Changes only the local values listed in the table; the world values are not recalculated here.
bool CSkeletonInstance::SetBoneState(const char* bone, int32_t map)
{
    SkeletonKitBone* found = IsBound() && bone != nullptr ? SkeletonKit_Get().FindBone(m_skeleton, bone) : nullptr;
    CDS_Map* values = DsMap_Get(map);
    if (found == nullptr || values == nullptr)
        return false;
    for (const SkeletonBoneKey& k : kSkeletonBoneKeys)
        SkeletonBones_MapReal(values, k.key, &(found->*k.bone));
    return true;
}

// Leaves the target untouched when the key is missing, which is what lets the setters pass field
// addresses directly and ignore the result.
bool SkeletonBones_MapReal(CDS_Map* map, const char* key, float* out)
{
    RValue name;
    RValue_InitString(&name, key);
    const DsMapEntry* entry = map->Find(&name);
    // The temporary key is released before the early return so that both paths free it; the entry
    // belongs to the map and does not depend on it.
    RValue_Free(&name);
    if (entry == nullptr)
        return false;
    *out = static_cast<float>(RValue_ToReal(&entry->value));
    return true;
}
