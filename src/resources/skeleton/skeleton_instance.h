// CSkeletonInstance: the pose and animation state one instance (or one draw
// call) works on over a skeleton sprite's data. Frame numbers become
// animation time: successive frames advance by their difference, wrapping
// once per loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/skeleton/skeleton_kit.h"

class CInstance;
class CSprite;

/// Where a skeleton is posed for a test: frame, position, scales and angle.
struct SkeletonPose {
    int32_t frame = 0;
    float x = 0, y = 0, xscale = 1, yscale = 1, angle = 0;
};

/// Frames per second that frame numbers count in: the game's steps per second.
int SkeletonFrameRate();

class CSkeletonInstance {
public:
    explicit CSkeletonInstance(SkeletonKitData* data);
    ~CSkeletonInstance();
    CSkeletonInstance(const CSkeletonInstance&) = delete;
    CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

    void Bind(SkeletonKitData* data);
    void Free();
    /// Becomes a copy of another state: tracks, skin, slot attachments, the
    /// draw-collision flag, then the other's pose (recomputed).
    void Assign(const CSkeletonInstance& other);
    /// False when binding made no skeleton: such a record is not kept.
    bool IsBound() const { return m_skeleton != nullptr && m_state != nullptr; }

    void SetAnimation(const char* name);
    void SetAnimationTrack(const char* name, int track);
    void ClearTrack(int track);
    void SetMix(const char* from, const char* to, float seconds);
    void SetSkin(const char* name);
    void SetAttachment(const char* slotName, const char* attachmentName);
    std::string GetAnimation(int track) const;
    std::string GetSkin() const;
    std::string GetAttachment(const char* slotName) const;
    float GetAnimationDuration(const char* name) const;

    /// Bone values to and from a ds_map; false when the bone or the map does
    /// not exist.
    bool GetBoneData(const char* bone, int32_t map) const;
    bool SetBoneData(const char* bone, int32_t map);
    bool GetBoneState(const char* bone, int32_t map) const;
    bool SetBoneState(const char* bone, int32_t map);

    void SetFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle, CInstance* instance);
    void SetTime(float seconds, float x, float y, float xscale, float yscale, float angle);

    /// Bounds of the pose: false when the previous pose held no polygon.
    bool GetBounds(int32_t box[4], int32_t frame, float x, float y, float xscale, float yscale, float angle);
    bool CollidePoint(int32_t frame, float x, float y, float xscale, float yscale, float angle, float px, float py);
    bool CollideLine(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1, float y1,
                     float x2, float y2);
    bool CollideRectangle(int32_t frame, float x, float y, float xscale, float yscale, float angle, float x1,
                          float y1, float x2, float y2);
    /// Points of the ellipse inside the rectangle (x1, y1)-(x2, y2), within
    /// the skeleton's box, tested against its polygons.
    bool CollideEllipse(const SkeletonPose& pose, float x1, float y1, float x2, float y2);
    /// Pixels of the sprite's mask (placed at sprite x, y with its scales and
    /// angle in degrees) inside both boxes, tested against the polygons.
    /// `box` is the other instance's box: left, top, right, bottom.
    bool CollideSprite(const SkeletonPose& pose, CSprite* sprite, const int32_t box[4], int32_t spriteFrame,
                       float spriteX, float spriteY, float spriteXScale, float spriteYScale, float spriteAngle);
    /// Every edge of the other's polygons as a segment against this one's.
    bool CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance& other, const SkeletonPose& otherPose);

    /// A region attachment from a sprite frame's texture-page entry; false
    /// (with a message) for a sprite without such frames.
    bool CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t frame, float x, float y,
                                    float xscale, float yscale, float rotation);
    /// A region attachment over a rectangle (texture coordinates) of a
    /// texture; it takes effect once SetAttachment puts it in a slot.
    struct RegionSource {
        std::string name, page;
        int texture = -1;
        int width = 0, height = 0;
        float left = 0, top = 0, right = 0, bottom = 0;
        float x = 0, y = 0, xscale = 1, yscale = 1, rotation = 0;
    };
    void CreateRegionAttachment(const RegionSource& source);

    /// Frames per loop of the current animation (0 without one).
    int64_t FramesPerLoop() const;
    int32_t LastFrame() const { return m_lastFrame; }
    bool DrawCollision() const { return m_drawCollision; }
    void SetDrawCollision(bool on) { m_drawCollision = on; }
    SkeletonKitSkeleton* Skeleton() const { return m_skeleton; }
    SkeletonKitBounds* Bounds() const { return m_bounds; }
    SkeletonKitData* Data() const { return m_data; }

private:
    SkeletonKitAnimation* FirstAnimation() const;
    void PoseAt(const SkeletonPose& pose)
    {
        SetFrame(pose.frame, pose.x, pose.y, pose.xscale, pose.yscale, pose.angle, nullptr);
    }
    void FreeExtras();

    struct Mix {
        std::string from, to;
        float seconds;
    };
    struct Extra {
        RegionSource source;
        SkeletonKitRegionAttachment* attachment;
        SkeletonKitAtlas* atlas;
    };

    int32_t m_lastFrame = 0;
    bool m_drawCollision = false;
    float m_rootScaleX = 1, m_rootScaleY = 1;
    SkeletonKitSkeleton* m_skeleton = nullptr;
    SkeletonKitBounds* m_bounds = nullptr;
    SkeletonKitAnimation* m_current = nullptr;
    SkeletonKitAnimationState* m_state = nullptr;
    SkeletonKitAnimationStateData* m_stateData = nullptr;
    SkeletonKitData* m_data = nullptr;
    std::vector<Mix> m_mixes;     // mix durations set, replayed by Assign
    std::vector<Extra> m_extras;  // attachments made at run time
};
