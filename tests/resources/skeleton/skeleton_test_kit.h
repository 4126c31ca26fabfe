// A skeleton kit test double: one bone, one slot holding one region, one
// bounding box (a square around the bone) and two animations ("walk" of 2 s,
// "still" of 0 s). It records every state update and placement.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "resources/skeleton/skeleton_kit.h"

class TestSkeletonKit final : public ISkeletonKit {
public:
    std::vector<float> updates;          // seconds passed to UpdateState
    std::vector<std::string> setAnimations;  // "track:name" per SetAnimation
    std::vector<std::string> setSkins;
    int setupPoses = 0, worldUpdates = 0, live = 0;
    float boxHalf = 10;  // half side of the bounding square

    TestSkeletonKit()
    {
        m_boneData.name = "root";
        m_slotData.name = "body";
        m_slotData.boneData = &m_boneData;
        m_slotData.attachmentName = "torso";
        m_walk.name = "walk";
        m_walk.duration = 2;
        m_still.name = "still";
        m_still.duration = 0;
        m_skinDefault.name = "default";
        m_skinRed.name = "red";
        m_page.name = "page.png";
        m_page.rendererObject = 7;
        m_region.page = &m_page;
        m_torso.name = "torso";
        m_torso.region = &m_region;
        for (int i = 0; i < 8; ++i)
            m_torso.uvs[i] = static_cast<float>(i) / 8.0f;
        m_data.animations = {&m_walk, &m_still};
        m_data.skins = {&m_skinDefault, &m_skinRed};
        m_data.defaultSkin = &m_skinDefault;
        m_data.slots = {&m_slotData};
    }
    SkeletonKitData* Data() { return &m_data; }
    SkeletonKitRegionAttachment* Torso() { return &m_torso; }

    SkeletonKitAtlas* AtlasFromText(const char*, size_t, const char*) override { return nullptr; }
    SkeletonKitAtlas* AtlasFromFile(const char*) override { return nullptr; }
    SkeletonKitReader* CreateJsonReader(SkeletonKitAtlas*) override { return nullptr; }
    const char* ReaderError(const SkeletonKitReader*) override { return ""; }
    SkeletonKitData* DataFromJsonText(SkeletonKitReader*, const char*, size_t) override { return nullptr; }
    SkeletonKitData* DataFromJsonFile(SkeletonKitReader*, const char*) override { return nullptr; }
    void DisposeAtlas(SkeletonKitAtlas*) override {}
    void DisposeReader(SkeletonKitReader*) override {}
    void DisposeData(SkeletonKitData*) override {}

    SkeletonKitAnimation* FindAnimation(SkeletonKitData* data, const char* name) override
    {
        for (SkeletonKitAnimation* a : data->animations)
            if (a->name == name)
                return a;
        return nullptr;
    }
    SkeletonKitSkeleton* CreateSkeleton(SkeletonKitData*) override
    {
        ++live;
        auto* s = new Pose;
        s->bone.data = &m_boneData;
        s->slot.data = &m_slotData;
        s->slot.bone = &s->bone;
        s->root = &s->bone;
        s->slots = {&s->slot};
        s->drawOrder = {&s->slot};
        return s;
    }
    bool SetSkinByName(SkeletonKitSkeleton* s, const char* name) override
    {
        setSkins.push_back(name);
        for (SkeletonKitSkin* skin : m_data.skins)
            if (skin->name == name) {
                s->skin = skin;
                return true;
            }
        return false;
    }
    void SetSlotsToSetupPose(SkeletonKitSkeleton* s) override
    {
        ++setupPoses;
        s->slots[0]->attachment = &m_torso;
    }
    void UpdateWorldTransform(SkeletonKitSkeleton* s) override
    {
        ++worldUpdates;
        s->root->worldX = s->x + s->root->x;
        s->root->worldY = s->y + s->root->y;
    }
    SkeletonKitBone* FindBone(SkeletonKitSkeleton* s, const char* name) override
    {
        return s->root->data->name == name ? s->root : nullptr;
    }
    SkeletonKitSlot* FindSlot(SkeletonKitSkeleton* s, const char* name) override
    {
        return s->slots[0]->data->name == name ? s->slots[0] : nullptr;
    }
    int FindSlotIndex(SkeletonKitSkeleton* s, const char* name) override
    {
        return s->slots[0]->data->name == name ? 0 : -1;
    }
    SkeletonKitAnimationStateData* CreateStateData(SkeletonKitData*) override
    {
        ++live;
        return reinterpret_cast<SkeletonKitAnimationStateData*>(new int(0));
    }
    SkeletonKitAnimationState* CreateState(SkeletonKitAnimationStateData*) override
    {
        ++live;
        return new SkeletonKitAnimationState;
    }
    void SetAnimation(SkeletonKitAnimationState* state, int track, SkeletonKitAnimation* a, bool) override
    {
        setAnimations.push_back(std::to_string(track) + ":" + a->name);
        if (state->tracks.size() <= static_cast<size_t>(track))
            state->tracks.resize(static_cast<size_t>(track) + 1, nullptr);
        delete state->tracks[static_cast<size_t>(track)];
        state->tracks[static_cast<size_t>(track)] = new SkeletonKitTrack{a};
    }
    void ClearTrack(SkeletonKitAnimationState* state, int track) override
    {
        delete state->tracks[static_cast<size_t>(track)];
        state->tracks[static_cast<size_t>(track)] = nullptr;
    }
    void UpdateState(SkeletonKitAnimationState*, float seconds) override { updates.push_back(seconds); }
    SkeletonKitBounds* CreateBounds() override
    {
        ++live;
        return new SkeletonKitBounds;
    }
    void UpdateBounds(SkeletonKitBounds* b, SkeletonKitSkeleton* s, bool) override
    {
        const float x = s->root->worldX, y = s->root->worldY, h = boxHalf;
        b->polygons = {{x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h}};
        b->minX = x - h;
        b->minY = y - h;
        b->maxX = x + h;
        b->maxY = y + h;
    }
    bool BoundsContainsPoint(SkeletonKitBounds* b, float px, float py) override
    {
        return !b->polygons.empty() && px >= b->minX && px <= b->maxX && py >= b->minY && py <= b->maxY;
    }
    std::vector<std::vector<float>> segmentsAsked;
    float crossOnly[4] = {};  // the one segment that "crosses", when set
    bool BoundsIntersectsSegment(SkeletonKitBounds*, float x1, float y1, float x2, float y2) override
    {
        segmentsAsked.push_back({x1, y1, x2, y2});
        const float s[4] = {x1, y1, x2, y2};
        return std::memcmp(s, crossOnly, sizeof s) == 0;
    }
    void RegionWorldVertices(SkeletonKitRegionAttachment*, SkeletonKitBone* bone, float* out) override
    {
        const float x = bone->worldX, y = bone->worldY;
        const float c[8] = {x, y, x + 4, y, x + 4, y + 2, x, y + 2};
        std::memcpy(out, c, sizeof c);
    }
    SkeletonKitAttachment* SkinAttachment(SkeletonKitSkin* skin, int slot, const char* name) override
    {
        return skin == &m_skinDefault && slot == 0 && m_torso.name == name ? &m_torso : nullptr;
    }
    void DisposeSkeleton(SkeletonKitSkeleton* s) override
    {
        --live;
        delete static_cast<Pose*>(s);
    }
    void DisposeStateData(SkeletonKitAnimationStateData* d) override
    {
        --live;
        delete reinterpret_cast<int*>(d);
    }
    void DisposeState(SkeletonKitAnimationState* state) override
    {
        --live;
        for (SkeletonKitTrack* t : state->tracks)
            delete t;
        delete state;
    }
    void DisposeBounds(SkeletonKitBounds* b) override
    {
        --live;
        delete b;
    }

private:
    struct Pose : SkeletonKitSkeleton {
        SkeletonKitBone bone;
        SkeletonKitSlot slot;
    };
    SkeletonKitBoneData m_boneData;
    SkeletonKitSlotData m_slotData;
    SkeletonKitAnimation m_walk, m_still;
    SkeletonKitSkin m_skinDefault, m_skinRed;
    SkeletonKitAtlasPage m_page;
    SkeletonKitAtlasRegion m_region;
    SkeletonKitRegionAttachment m_torso;
    SkeletonKitData m_data;
};
