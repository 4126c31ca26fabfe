// A skeleton kit test double: one bone, one slot holding one region, one
// bounding box (a square around the bone) and two animations ("walk" of 2 s,
// "still" of 0 s). It records every state update and placement. Files load
// when `loadable` is set (any path gives the same data); region attachments
// made at run time are real objects counted in `live`.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "resources/skeleton/skeleton_kit.h"

// Stands in for a skeleton runtime with a small fixed data set held in members, plus heap objects
// made on request. The constructor links the data set together; skeletons, states and bounds are
// then created against it and must go back through the matching dispose call, which brings the
// shared `live` count down again. Positions flow in one direction: UpdateWorldTransform computes
// the root bone's world position, and UpdateBounds and RegionWorldVertices read it, so it has to
// run first. Calls are logged in public vectors and counters for a test to inspect.
class TestSkeletonKit final : public ISkeletonKit {
public:
    std::vector<float> updates;          // seconds passed to UpdateState
    std::vector<std::string> setAnimations;  // "track:name" per SetAnimation
    std::vector<std::string> setSkins;
    int setupPoses = 0, worldUpdates = 0, live = 0;
    float boxHalf = 10;  // half side of the bounding square

    // The data set refers to itself through pointers to this object's own members, so a copied kit
    // would still point into the original.
    TestSkeletonKit()
    {
        m_boneData.name = "root";
        m_slotData.name = "body";
        m_slotData.boneData = &m_boneData;
        // Has the same name as m_torso, the attachment that SetSlotsToSetupPose puts in the slot
        // and SkinAttachment finds.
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
        // Gives 0, 0.125, 0.25 and so on up to 0.875: eight different values, so a mixed-up corner
        // or axis shows in a test.
        for (int i = 0; i < 8; ++i)
            m_torso.uvs[i] = static_cast<float>(i) / 8.0f;
        m_data.animations = {&m_walk, &m_still};
        m_data.skins = {&m_skinDefault, &m_skinRed};
        m_data.defaultSkin = &m_skinDefault;
        m_data.slots = {&m_slotData};
    }
    // The kit keeps ownership; DisposeData does nothing, so the same data can be loaded again and
    // again.
    SkeletonKitData* Data() { return &m_data; }
    SkeletonKitRegionAttachment* Torso() { return &m_torso; }

    bool loadable = false;
    std::vector<std::string> filesAsked;  // atlas and JSON paths, in order
    std::vector<std::string> mixes;       // "from>to:seconds" per SetMix
    int pointTests = 0;                   // BoundsContainsPoint calls
    bool geometric = false;               // segments really cross the polygons

    SkeletonKitAtlas* AtlasFromText(const char*, size_t, const char*) override { return nullptr; }
    SkeletonKitAtlas* AtlasFromFile(const char* path) override
    {
        // Logged before the outcome is decided, so refused paths appear in the list too.
        filesAsked.push_back(path);
        return loadable ? FileAtlas() : nullptr;
    }
    // Gives a non-null reader whether or not `loadable` is set; a refused JSON file shows as null
    // data from DataFromJsonFile.
    SkeletonKitReader* CreateJsonReader(SkeletonKitAtlas*) override
    {
        return reinterpret_cast<SkeletonKitReader*>(&m_readerTag);
    }
    const char* ReaderError(const SkeletonKitReader*) override { return "no skeleton here"; }
    SkeletonKitData* DataFromJsonText(SkeletonKitReader*, const char*, size_t) override { return nullptr; }
    SkeletonKitData* DataFromJsonFile(SkeletonKitReader*, const char* path) override
    {
        filesAsked.push_back(path);
        return loadable ? &m_data : nullptr;
    }
    SkeletonKitAtlasPage* AtlasFirstPage(SkeletonKitAtlas*) override { return &m_page; }
    SkeletonKitAtlasRegion* AtlasFirstRegion(SkeletonKitAtlas*) override { return &m_region; }
    void DisposeAtlas(SkeletonKitAtlas* atlas) override
    {
        // The file atlas is only the address of a member tag and must not be deleted. Any other
        // handle is taken to be a MadeAtlas from NewAtlas.
        if (atlas == FileAtlas())
            return;
        auto* made = reinterpret_cast<MadeAtlas*>(atlas);
        // The atlas owns its page and region, so this undoes the two increments of NewAtlasPage
        // and NewAtlasRegion. The atlas itself was never counted.
        live -= 2;
        delete made->page;
        delete made->region;
        delete made;
    }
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
        // Bone and slot live inside the Pose, so pointers from FindBone and FindSlot end with the
        // skeleton. The torso is not attached here; that takes SetSlotsToSetupPose.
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
        // Unknown names are logged as well; they return false and leave the current skin as it
        // was.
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
        // Plain addition without rotation or scale: a skeleton at x 100 whose root has x 5 gives
        // worldX 105.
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
        // The handle is a heap int that serves only as a distinct address; DisposeStateData casts
        // it back to int before deleting it.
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
        // Grows the list to reach the track and fills the gap with null: track 2 on an empty state
        // gives three entries, the first two null.
        if (state->tracks.size() <= static_cast<size_t>(track))
            state->tracks.resize(static_cast<size_t>(track) + 1, nullptr);
        // The state owns its track objects, so the old one goes before it is replaced; deleting a
        // null entry does nothing.
        delete state->tracks[static_cast<size_t>(track)];
        state->tracks[static_cast<size_t>(track)] = new SkeletonKitTrack{a};
    }
    void ClearTrack(SkeletonKitAnimationState* state, int track) override
    {
        // The index is used unchecked, so the track must lie within the range SetAnimation has
        // made. The entry becomes null and the list keeps its length.
        delete state->tracks[static_cast<size_t>(track)];
        state->tracks[static_cast<size_t>(track)] = nullptr;
    }
    // Time is only logged; no track advances and no pose changes.
    void UpdateState(SkeletonKitAnimationState*, float seconds) override { updates.push_back(seconds); }
    void SetMix(SkeletonKitAnimationStateData*, const char* from, const char* to, float seconds) override
    {
        // std::to_string writes six decimals, so 0.5 seconds from walk to still is logged as
        // "walk>still:0.500000".
        mixes.push_back(std::string(from) + ">" + to + ":" + std::to_string(seconds));
    }
    SkeletonKitBounds* CreateBounds() override
    {
        ++live;
        return new SkeletonKitBounds;
    }
    void UpdateBounds(SkeletonKitBounds* b, SkeletonKitSkeleton* s, bool) override
    {
        const float x = s->root->worldX, y = s->root->worldY, h = boxHalf;
        // Replaces earlier polygons with one square. With the root at (100, 50) and boxHalf 10 its
        // corners are (90, 40), (110, 40), (110, 60) and (90, 60).
        b->polygons = {{x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h}};
        b->minX = x - h;
        b->minY = y - h;
        b->maxX = x + h;
        b->maxY = y + h;
    }
    bool BoundsContainsPoint(SkeletonKitBounds* b, float px, float py) override
    {
        ++pointTests;
        // Points on the border count as inside. Bounds with no polygon, as before the first
        // UpdateBounds, contain nothing.
        return !b->polygons.empty() && px >= b->minX && px <= b->maxX && py >= b->minY && py <= b->maxY;
    }
    std::vector<std::vector<float>> segmentsAsked;
    float crossOnly[4] = {};  // the one segment that "crosses", when set
    bool BoundsIntersectsSegment(SkeletonKitBounds* b, float x1, float y1, float x2, float y2) override
    {
        segmentsAsked.push_back({x1, y1, x2, y2});
        if (geometric)
            return CrossesAnyEdge(b, x1, y1, x2, y2);
        // Without `geometric` the match is bit for bit and ignores the bounds: the same segment
        // with its ends swapped does not match, nor does 0.0 against -0.0.
        const float s[4] = {x1, y1, x2, y2};
        return std::memcmp(s, crossOnly, sizeof s) == 0;
    }
    void RegionWorldVertices(SkeletonKitRegionAttachment*, SkeletonKitBone* bone, float* out) override
    {
        const float x = bone->worldX, y = bone->worldY;
        // A rectangle 4 wide and 2 high with its first corner on the bone: a bone at (10, 20)
        // gives (10, 20), (14, 20), (14, 22), (10, 22). `out` needs room for eight floats.
        const float c[8] = {x, y, x + 4, y, x + 4, y + 2, x, y + 2};
        std::memcpy(out, c, sizeof c);
    }
    SkeletonKitAtlasPage* NewAtlasPage(const char* name) override
    {
        ++live;
        auto* page = new SkeletonKitAtlasPage;
        page->name = name;
        return page;
    }
    SkeletonKitAtlasRegion* NewAtlasRegion(const char* name, SkeletonKitAtlasPage* page, const float* uvs, int w,
                                           int h) override
    {
        ++live;
        // Made as the private Region type, which NewAtlas relies on when it casts the pointer
        // back. `uvs` must hold four floats.
        auto* region = new Region;
        region->name = name;
        region->page = page;
        std::memcpy(region->uvs, uvs, sizeof region->uvs);
        region->width = w;
        region->height = h;
        return region;
    }
    SkeletonKitAtlas* NewAtlas(SkeletonKitAtlasPage* page, SkeletonKitAtlasRegion* region) override
    {
        // Takes over the page and region, which DisposeAtlas later deletes. The region must come
        // from NewAtlasRegion, since m_region is not a Region.
        return reinterpret_cast<SkeletonKitAtlas*>(new MadeAtlas{page, static_cast<Region*>(region)});
    }
    SkeletonKitAttachmentLoader* CreateAttachmentLoader(SkeletonKitAtlas* atlas) override
    {
        ++live;
        // The loader is a heap cell holding the atlas pointer. It does not own the atlas, which
        // must still exist when NewRegionAttachment reads through it.
        return reinterpret_cast<SkeletonKitAttachmentLoader*>(new MadeAtlas*(reinterpret_cast<MadeAtlas*>(atlas)));
    }
    void DisposeAttachmentLoader(SkeletonKitAttachmentLoader* loader) override
    {
        --live;
        delete reinterpret_cast<MadeAtlas**>(loader);
    }
    SkeletonKitRegionAttachment* NewRegionAttachment(SkeletonKitAttachmentLoader* loader, SkeletonKitSkin*,
                                                     const char* name, const char*) override
    {
        ++live;
        const Region* region = (*reinterpret_cast<MadeAtlas**>(loader))->region;
        auto* attachment = new SkeletonKitRegionAttachment;
        attachment->name = name;
        // Borrowed from the atlas, so the attachment's region is valid only until that atlas is
        // disposed of.
        attachment->region = const_cast<Region*>(region);
        // Corner order of the region's uvs: left top, right top, right bottom, left bottom.
        const float u[8] = {region->uvs[0], region->uvs[1], region->uvs[2], region->uvs[1],
                            region->uvs[2], region->uvs[3], region->uvs[0], region->uvs[3]};
        // Region uvs {0, 0.25, 0.5, 1} become {0, 0.25, 0.5, 0.25, 0.5, 1, 0, 1}.
        std::memcpy(attachment->uvs, u, sizeof u);
        return attachment;
    }
    void DisposeAttachment(SkeletonKitAttachment* attachment) override
    {
        --live;
        // Meant for attachments from NewRegionAttachment; m_torso is a member and must not be
        // passed here. The region stays with its atlas.
        delete static_cast<SkeletonKitRegionAttachment*>(attachment);
    }
    SkeletonKitAttachment* SkinAttachment(SkeletonKitSkin* skin, int slot, const char* name) override
    {
        // Only the default skin has an attachment, so looking up "torso" in the red skin gives
        // null.
        return skin == &m_skinDefault && slot == 0 && m_torso.name == name ? &m_torso : nullptr;
    }
    void DisposeSkeleton(SkeletonKitSkeleton* s) override
    {
        --live;
        // The cast back to Pose matches the type created in CreateSkeleton, so the bone and slot
        // inside it are destroyed too.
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
        // Deletes the tracks still set; entries emptied by ClearTrack are null and harmless to
        // delete.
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
    struct Region : SkeletonKitAtlasRegion {
        float uvs[4] = {};
        int width = 0, height = 0;
    };
    struct MadeAtlas {
        SkeletonKitAtlasPage* page;
        Region* region;
    };
    SkeletonKitAtlas* FileAtlas() { return reinterpret_cast<SkeletonKitAtlas*>(&m_atlasTag); }
    // Each segment must have the other's ends strictly on opposite sides. (0,0)-(2,2) and
    // (0,2)-(2,0) give sides 1 and -1, then -1 and 1, so both products are -1 and they cross. An
    // end that just touches, or segments on one line, give a 0 and do not count.
    static bool SegmentsCross(float ax, float ay, float bx, float by, float cx, float cy, float dx, float dy)
    {
        auto side = [](float px, float py, float qx, float qy, float rx, float ry) {
            const float v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
            return (v > 0) - (v < 0);
        };
        return side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
               side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0;
    }
    // Tests edges only, so a segment lying wholly inside a polygon is not a crossing.
    static bool CrossesAnyEdge(const SkeletonKitBounds* b, float x1, float y1, float x2, float y2)
    {
        for (const std::vector<float>& p : b->polygons) {
            const size_t n = p.size() / 2;
            for (size_t k = 0; k < n; ++k) {
                // Wraps round to close the polygon: with four corners, k = 3 pairs the last corner
                // with corner 0.
                const size_t m = (k + 1) % n;
                if (SegmentsCross(x1, y1, x2, y2, p[2 * k], p[2 * k + 1], p[2 * m], p[2 * m + 1]))
                    return true;
            }
        }
        return false;
    }
    // Only the addresses matter; they serve as the file atlas and reader handles.
    int m_atlasTag = 0, m_readerTag = 0;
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
