// Binding, playing and posing one skeleton instance through the kit.
#include "resources/skeleton/skeleton_instance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/game_timing.h"
#include "core/console.h"
#include "resources/skeleton/skeleton_hooks.h"

namespace {

// A bound rounded to a whole pixel, held in the 32-bit range (0 for a bound
// that is not a number), so huge scales cannot overflow the box.
int32_t SkeletonBoxEdge(float v)
{
    // Adding a half before truncating rounds positive bounds to the nearest pixel: 10.6 becomes
    // 11.1, then 11.
    const double r = std::trunc(static_cast<double>(v + 0.5f));
    // Only a NaN differs from itself, so this comparison picks out the bound that is not a number
    // before the cast.
    return r == r ? static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0)) : 0;
}

}  // namespace

// Nothing here caches the rate, so FramesPerLoop uses the current one each time it is called.
int SkeletonFrameRate() { return Game_StepsPerSecond(); }

CSkeletonInstance::CSkeletonInstance(SkeletonKitData* data) { Bind(data); }

CSkeletonInstance::~CSkeletonInstance() { Free(); }

// Builds in stages and stops at the first object the kit cannot make. What was made so far stays
// owned and is released by the next Free, while IsBound tells callers whether both skeleton and
// state exist.
void CSkeletonInstance::Bind(SkeletonKitData* data)
{
    Free();
    m_data = data;
    if (data == nullptr)
        return;
    ISkeletonKit& kit = SkeletonKit_Get();
    m_skeleton = kit.CreateSkeleton(data);
    if (m_skeleton == nullptr)
        return;
    // The root's own scale is saved before any posing, because SetFrame overwrites it with the
    // product of this scale and the caller's. Reading it later would multiply the scales twice.
    if (m_skeleton->root != nullptr) {
        m_rootScaleX = m_skeleton->root->scaleX;
        m_rootScaleY = m_skeleton->root->scaleY;
    }
    m_stateData = kit.CreateStateData(data);
    if (m_stateData == nullptr)
        return;
    m_state = kit.CreateState(m_stateData);
    if (m_state == nullptr)
        return;
    if (!data->animations.empty())
        SetAnimation(nullptr);
    if (data->defaultSkin != nullptr)
        kit.SetSkinByName(m_skeleton, data->defaultSkin->name.c_str());
    kit.SetSlotsToSetupPose(m_skeleton);
    // Bounds may be null without unbinding the state: SetFrame and the collision tests check for
    // that themselves.
    m_bounds = kit.CreateBounds();
}

// Leaves every kit pointer null, so calling it again, or destroying the object afterwards,
// disposes nothing twice. m_data is kept and not disposed, since the data belongs to someone else.
void CSkeletonInstance::Free()
{
    ISkeletonKit& kit = SkeletonKit_Get();
    if (m_state != nullptr)
        kit.DisposeState(m_state);
    if (m_stateData != nullptr)
        kit.DisposeStateData(m_stateData);
    if (m_bounds != nullptr)
        kit.DisposeBounds(m_bounds);
    if (m_skeleton != nullptr)
        kit.DisposeSkeleton(m_skeleton);
    m_state = nullptr;
    m_stateData = nullptr;
    m_bounds = nullptr;
    m_skeleton = nullptr;
    m_current = nullptr;
    m_lastFrame = 0;
    m_mixes.clear();
    // Run-time attachments go after the skeleton, whose slots may still point at them.
    FreeExtras();
}

void CSkeletonInstance::FreeExtras()
{
    ISkeletonKit& kit = SkeletonKit_Get();
    for (Extra& extra : m_extras) {
        kit.DisposeAtlas(extra.atlas);
        kit.DisposeAttachment(extra.attachment);
    }
    m_extras.clear();
}

// The order of the steps matters. The skin is set before the slot attachments, because SetSkin
// puts the slots back to their setup pose, and the run-time attachments are recreated before
// SetAttachment has to find them by name.
void CSkeletonInstance::Assign(const CSkeletonInstance& other)
{
    if (&other == this)
        return;
    Bind(other.m_data);
    if (!IsBound() || !other.IsBound())
        return;
    for (size_t t = 0; t < other.m_state->tracks.size(); ++t) {
        const SkeletonKitTrack* track = other.m_state->tracks[t];
        if (track != nullptr && track->animation != nullptr)
            SetAnimationTrack(track->animation->name.c_str(), static_cast<int>(t));
    }
    const SkeletonKitSkin* skin = other.m_skeleton->skin;
    SetSkin(skin != nullptr ? skin->name.c_str() : "");
    for (const Extra& extra : other.m_extras)
        CreateRegionAttachment(extra.source);
    // Slots are paired by index between the data and the other skeleton, and the shorter list sets
    // the limit.
    const size_t slots = std::min(m_data->slots.size(), other.m_skeleton->slots.size());
    for (size_t i = 0; i < slots; ++i) {
        const SkeletonKitSlot* slot = other.m_skeleton->slots[i];
        if (slot != nullptr && slot->attachment != nullptr)
            SetAttachment(m_data->slots[i]->name.c_str(), slot->attachment->name.c_str());
    }
    for (const Mix& mix : other.m_mixes)
        SetMix(mix.from.c_str(), mix.to.c_str(), mix.seconds);
    m_drawCollision = other.m_drawCollision;
    const SkeletonKitBone* root = other.m_skeleton->root;
    // From frame 0 to the other's frame, so both reach the same phase; the
    // moved position makes the pose be recomputed even when the frames match.
    m_skeleton->x = other.m_skeleton->x + 1;
    SetFrame(other.m_lastFrame, other.m_skeleton->x, other.m_skeleton->y, root != nullptr ? root->scaleX : 1,
             root != nullptr ? root->scaleY : 1, root != nullptr ? root->rotation : 0, nullptr);
}

SkeletonKitAnimation* CSkeletonInstance::FirstAnimation() const
{
    return m_data != nullptr && !m_data->animations.empty() ? m_data->animations.front() : nullptr;
}

void CSkeletonInstance::SetAnimation(const char* name) { SetAnimationTrack(name, 0); }

// A null name means the first animation, but only on track 0; on other tracks it does nothing. An
// unknown name leaves the track playing what it had.
void CSkeletonInstance::SetAnimationTrack(const char* name, int track)
{
    if (!IsBound())
        return;
    SkeletonKitAnimation* animation = nullptr;
    if (name != nullptr)
        animation = SkeletonKit_Get().FindAnimation(m_data, name);
    else if (track == 0)
        animation = FirstAnimation();
    if (animation == nullptr)
        return;
    // Only track 0 sets the loop length that frame numbers are measured against. With the last
    // frame back at 0, a following SetFrame to frame 10 advances the new animation by ten frames.
    if (track == 0) {
        m_lastFrame = 0;
        m_current = animation;
    }
    SkeletonKit_Get().SetAnimation(m_state, track, animation, true);
}

void CSkeletonInstance::ClearTrack(int track)
{
    // m_current is not touched, so after clearing track 0 frames still count against the loop of
    // the animation last set there.
    if (IsBound() && track >= 0 && static_cast<size_t>(track) < m_state->tracks.size())
        SkeletonKit_Get().ClearTrack(m_state, track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float seconds)
{
    if (!IsBound() || from == nullptr || to == nullptr)
        return;
    SkeletonKit_Get().SetMix(m_stateData, from, to, seconds);
    // Kept so that a copy of this state gets the same durations.
    for (Mix& mix : m_mixes)
        if (mix.from == from && mix.to == to) {
            // One entry is kept per ordered pair, so Assign replays just the latest duration. The
            // mix from A to B is separate from the one from B to A.
            mix.seconds = seconds;
            return;
        }
    m_mixes.push_back({from, to, seconds});
}

void CSkeletonInstance::SetSkin(const char* name)
{
    if (!IsBound())
        return;
    ISkeletonKit& kit = SkeletonKit_Get();
    if (name == nullptr && m_data->defaultSkin != nullptr)
        name = m_data->defaultSkin->name.c_str();
    if (name != nullptr)
        kit.SetSkinByName(m_skeleton, name);
    // Runs even when no skin was found or named, and replaces attachments chosen earlier through
    // SetAttachment.
    kit.SetSlotsToSetupPose(m_skeleton);
}

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachmentName)
{
    if (!IsBound() || slotName == nullptr)
        return;
    ISkeletonKit& kit = SkeletonKit_Get();
    SkeletonKitSlot* slot = kit.FindSlot(m_skeleton, slotName);
    if (slot == nullptr)
        return;
    if (attachmentName == nullptr) {
        kit.SetSlotAttachment(slot, nullptr);
        return;
    }
    // Skins are searched by slot index and attachment name. Every skin of the data is tried in
    // order, not just the active one, and the first match wins.
    int index = kit.FindSlotIndex(m_skeleton, slotName);
    for (SkeletonKitSkin* skin : m_data->skins) {
        if (SkeletonKitAttachment* found = kit.SkinAttachment(skin, index, attachmentName)) {
            kit.SetSlotAttachment(slot, found);
            return;
        }
    }
    // Run-time attachments come last, so one sharing its name with a skin's attachment for this
    // slot is not reached. If nothing matches, the slot keeps what it has.
    for (const Extra& extra : m_extras)
        if (extra.source.name == attachmentName) {
            kit.SetSlotAttachment(slot, extra.attachment);
            return;
        }
}

std::string CSkeletonInstance::GetAnimation(int track) const
{
    if (!IsBound() || track < 0 || static_cast<size_t>(track) >= m_state->tracks.size())
        return "";
    const SkeletonKitTrack* entry = m_state->tracks[static_cast<size_t>(track)];
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name : "";
}

std::string CSkeletonInstance::GetSkin() const
{
    return IsBound() && m_skeleton->skin != nullptr ? m_skeleton->skin->name : "";
}

std::string CSkeletonInstance::GetAttachment(const char* slotName) const
{
    if (!IsBound() || slotName == nullptr)
        return "";
    SkeletonKitSlot* slot = SkeletonKit_Get().FindSlot(m_skeleton, slotName);
    return slot != nullptr && slot->attachment != nullptr ? slot->attachment->name : "";
}

// Needs only the data, so it also answers when binding made no skeleton.
float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    SkeletonKitAnimation* animation =
        m_data != nullptr && name != nullptr ? SkeletonKit_Get().FindAnimation(m_data, name) : nullptr;
    if (animation == nullptr) {
        DebugConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return animation->duration;
}

int64_t CSkeletonInstance::FramesPerLoop() const
{
    if (m_current == nullptr)
        return 0;
    // Rounds to whole frames: 60 steps per second and 1.25 seconds give 75. An animation shorter
    // than half a frame gives 0, and SetFrame then does not advance it.
    return static_cast<int64_t>(std::trunc(static_cast<double>(SkeletonFrameRate()) * m_current->duration + 0.5));
}

// All posing ends up here, including SetTime and the collision tests. It advances the animation by
// the distance from the last frame, writes position and root values, then refreshes the world
// transform and the bounds.
void CSkeletonInstance::SetFrame(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                 CInstance* instance)
{
    if (!IsBound())
        return;
    ISkeletonKit& kit = SkeletonKit_Get();
    SkeletonKitBone* root = m_skeleton->root;
    // The root takes only the size of the scale; its sign goes to the flip flags below. An xscale
    // of -2 on a root scale of 0.5 gives 1 with flipX set.
    const float sx = std::fabs(xscale * m_rootScaleX);
    const float sy = std::fabs(m_rootScaleY * yscale);
    bool changed = frame != m_lastFrame || x != m_skeleton->x || y != m_skeleton->y;
    if (root != nullptr)
        changed = changed || sx != root->scaleX || sy != root->scaleY || angle != root->rotation;
    if (changed) {
        // 64-bit so frame numbers near the i32 limits cannot overflow.
        const int64_t loop = FramesPerLoop();
        if (loop > 0) {
            const int64_t r = static_cast<int64_t>(frame) % loop;
            const int64_t p = static_cast<int64_t>(m_lastFrame) % loop;
            // Time only runs forward. With a loop of 60, going from frame 50 to 70 compares 50
            // with 10, and -40 + 60 advances 20 frames; stepping back from 10 to 5 advances 55.
            int64_t d = r - p;
            if (p > r)
                d += loop;
            // The step is a fraction of the loop times the duration, so a full loop of frames
            // lasts exactly one duration even though the frame count was rounded.
            kit.UpdateState(m_state, static_cast<float>(static_cast<double>(d) / static_cast<double>(loop) *
                                                        m_current->duration));
            kit.ApplyState(m_state, m_skeleton);
        }
        m_lastFrame = frame;
        m_skeleton->x = x;
        m_skeleton->y = y;
        m_skeleton->flipX = xscale * m_rootScaleX < 0;
        m_skeleton->flipY = m_rootScaleY * yscale < 0;
        // Written after ApplyState, so the caller's scale and angle replace whatever the animation
        // gave the root.
        if (root != nullptr) {
            root->scaleX = sx;
            root->scaleY = sy;
            root->rotation = angle;
        }
    } else if (instance == nullptr) {
        // Nothing moved and there is no event to fire, so the last transform and bounds still
        // hold.
        return;
    }
    // Fires before the world transform is computed, so bone changes made by the handler enter both
    // the pose and the bounds. It fires even when the pose inputs did not change.
    if (instance != nullptr)
        g_SkeletonHooks.poseEvent(instance);
    kit.UpdateWorldTransform(m_skeleton);
    if (m_bounds != nullptr)
        kit.UpdateBounds(m_bounds, m_skeleton, true);
}

void CSkeletonInstance::SetTime(float seconds, float x, float y, float xscale, float yscale, float angle)
{
    int32_t frame = 0;
    if (m_current != nullptr && m_current->duration != 0) {
        // Inverse of the conversion in SetFrame: with 120 frames over 2 seconds, 0.5 seconds gives
        // frame 30. Without an animation, or with a duration of 0, the frame stays 0.
        const double f = std::trunc(static_cast<double>(FramesPerLoop()) * seconds / m_current->duration + 0.5);
        // Out-of-range times clamp to the frame range instead of overflowing.
        frame = static_cast<int32_t>(std::fmax(-2147483648.0, std::fmin(2147483647.0, f)));
    }
    SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
}

bool CSkeletonInstance::GetBounds(int32_t box[4], int32_t frame, float x, float y, float xscale, float yscale,
                                  float angle)
{
    // The polygon test precedes posing: a change shows from the next call on.
    if (!IsBound() || m_bounds == nullptr || m_bounds->polygons.empty())
        return false;
    SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    // Filled as left, top, right, bottom. On a false return the caller's box is left unwritten.
    box[0] = SkeletonBoxEdge(m_bounds->minX);
    box[1] = SkeletonBoxEdge(m_bounds->minY);
    box[2] = SkeletonBoxEdge(m_bounds->maxX);
    box[3] = SkeletonBoxEdge(m_bounds->maxY);
    return true;
}

bool CSkeletonInstance::CollidePoint(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                     float px, float py)
{
    if (!IsBound() || m_bounds == nullptr)
        return false;
    // The test really poses the state: frame, position, scales and angle remain afterwards, and
    // the next SetFrame measures its advance from this frame.
    SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    return SkeletonKit_Get().BoundsContainsPoint(m_bounds, px, py);
}

bool CSkeletonInstance::CollideLine(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                    float x1, float y1, float x2, float y2)
{
    if (!IsBound() || m_bounds == nullptr)
        return false;
    SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    return SkeletonKit_Get().BoundsIntersectsSegment(m_bounds, x1, y1, x2, y2);
}

bool CSkeletonInstance::CollideRectangle(int32_t frame, float x, float y, float xscale, float yscale, float angle,
                                         float x1, float y1, float x2, float y2)
{
    if (!IsBound() || m_bounds == nullptr)
        return false;
    SetFrame(frame, x, y, xscale, yscale, angle, nullptr);
    // The diagonal first, then the four sides in turn.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1},
    };
    ISkeletonKit& kit = SkeletonKit_Get();
    for (const auto& s : segments)
        if (kit.BoundsIntersectsSegment(m_bounds, s[0], s[1], s[2], s[3]))
            return true;
    return false;
}
