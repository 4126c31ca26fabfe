// Shape tests of one instance: point, rectangle, ellipse, line and another
// instance. The bounding box decides first; a precise test on a precise mask
// is then handed to the sprite's mask test, or for an instance with a
// skeleton state to the posed skeleton's polygons.
#include <algorithm>
#include <cmath>

#include "resources/skeleton/skeleton_instance.h"
#include "base/profiler.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/collision.h"
#include "world/instance.h"
#include "world/sprite_shape.h"

namespace {

int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(std::clamp(v, -2147483520.0, 2147483520.0))); }

// The mask placed where the instance stands; false without a mask sprite.
bool Pose(CInstance* inst, MaskPose* pose, SpriteShape* shape)
{
    if (!SpriteShape_Get(inst->MaskSprite(), shape))
        return false;
    pose->sprite = inst->MaskSprite();
    pose->frame = static_cast<int32_t>(inst->imageIndex);
    pose->left = inst->bboxLeft;
    pose->top = inst->bboxTop;
    pose->right = inst->bboxRight;
    pose->bottom = inst->bboxBottom;
    pose->x = inst->x;
    pose->y = inst->y;
    pose->xscale = inst->imageXScale;
    pose->yscale = inst->imageYScale;
    pose->angle = inst->imageAngle;
    return true;
}

// Box rejection of a rectangle (normalised corners), half-open on the right.
bool BoxMeets(const CInstance* inst, float x1, float y1, float x2, float y2)
{
    float minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    return !(minx >= static_cast<float>(inst->bboxRight + 1) || static_cast<float>(inst->bboxLeft) > maxx ||
             miny >= static_cast<float>(inst->bboxBottom + 1) || static_cast<float>(inst->bboxTop) > maxy);
}

// The end of a shape test whose box test hit: without precision (or a
// precise mask) that is the answer; else the mask test decides, false
// without a mask sprite, true while no mask test is installed.
template <typename MaskTest>
bool PreciseTail(CInstance* inst, bool precise, bool maskPrecise, MaskTest test)
{
    if (!precise || !maskPrecise)
        return true;
    MaskPose pose;
    SpriteShape shape;
    if (!Pose(inst, &pose, &shape))
        return false;
    // The mask stands where its box was computed: at the position rounded to
    // the nearest pixel (ties to even), as the query's own coordinates are.
    pose.x = static_cast<float>(Nearest(pose.x));
    pose.y = static_cast<float>(Nearest(pose.y));
    return test(pose);
}

SkeletonPose SkeletonPoseOf(const CInstance* inst)
{
    SkeletonPose pose;
    // The image index as a whole frame number, held in the 32-bit range.
    const double index = std::trunc(static_cast<double>(inst->imageIndex));
    pose.frame = index == index ? static_cast<int32_t>(std::clamp(index, -2147483648.0, 2147483647.0)) : 0;
    pose.x = inst->x;
    pose.y = inst->y;
    pose.xscale = inst->imageXScale;
    pose.yscale = inst->imageYScale;
    pose.angle = inst->imageAngle;
    return pose;
}

// Done at the start of every test: the box of the posed skeleton becomes the
// instance's box and makes it precise; without a skeleton box the instance
// keeps its own box, precise as its skeleton sprite asks. Returns the
// skeleton state, null without one.
CSkeletonInstance* PrepareSkeleton(CInstance* inst)
{
    CSkeletonInstance* skeleton = inst->GetSkeletonInstance();
    int32_t box[4];
    if (skeleton != nullptr && skeleton->GetBounds(box, SkeletonPoseOf(inst).frame, inst->x, inst->y,
                                                   inst->imageXScale, inst->imageYScale, inst->imageAngle)) {
        inst->bboxLeft = box[0];
        inst->bboxTop = box[1];
        inst->bboxRight = box[2];
        inst->bboxBottom = box[3];
        inst->bboxDirty = false;
        inst->i_precise = true;
        inst->ForgetPackedBox();
        return skeleton;
    }
    inst->EnsureBoundingBox();
    if (skeleton != nullptr) {
        const CSprite* sprite = Sprite_Get(inst->spriteIndex);
        inst->i_precise = sprite != nullptr && sprite->precise;
    }
    return skeleton;
}

bool PointInEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t px, int32_t py)
{
    int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    int32_t rx = (right - left) / 2, ry = (bottom - top) / 2;
    if (rx == 0 || ry == 0)
        return false;
    double u = static_cast<double>(px - cx) / rx, v = static_cast<double>(py - cy) / ry;
    return u * u + v * v <= 1.0;
}

// Half-open on both axes.
bool BoxesOverlap(const CInstance* a, const CInstance* b)
{
    return !(a->bboxLeft >= b->bboxRight + 1 || b->bboxLeft >= a->bboxRight + 1 || a->bboxTop >= b->bboxBottom + 1 ||
             b->bboxTop >= a->bboxBottom + 1);
}

// Positions handed to the mask tests: truncated with the tree, else rounded.
void PlaceForMaskTest(MaskPose* p)
{
    p->x = static_cast<float>(g_CollisionTreeOption ? std::trunc(p->x) : std::nearbyint(p->x));
    p->y = static_cast<float>(g_CollisionTreeOption ? std::trunc(p->y) : std::nearbyint(p->y));
}

}  // namespace

bool CInstance::CollisionPoint(float px, float py, bool precise)
{
    if (markedForDestruction)
        return false;
    CSkeletonInstance* skeleton = PrepareSkeleton(this);
    if (!(static_cast<float>(bboxLeft) <= px && px < static_cast<float>(bboxRight + 1) &&
          static_cast<float>(bboxTop) <= py && py < static_cast<float>(bboxBottom + 1)))
        return false;
    MaskPose pose;
    SpriteShape shape;
    if (!Pose(this, &pose, &shape))
        return false;
    if (skeleton != nullptr)
        return !precise || !i_precise || skeleton->CollidePoint(SkeletonPoseOf(this).frame, x, y, imageXScale,
                                                                 imageYScale, imageAngle, px, py);
    return PreciseTail(this, precise, shape.precise, [&](const MaskPose& p) {
        return SpriteMask_Point(p, Nearest(px), Nearest(py));
    });
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise)
{
    if (markedForDestruction)
        return false;
    CSkeletonInstance* skeleton = PrepareSkeleton(this);
    // Corners in any order: the box and the precise tests both take the
    // rectangle from its smaller to its larger corner on each axis.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (!BoxMeets(this, x1, y1, x2, y2))
        return false;
    if (skeleton != nullptr && precise && i_precise)
        return skeleton->CollideRectangle(SkeletonPoseOf(this).frame, x, y, imageXScale, imageYScale, imageAngle, x1,
                                          y1, x2, y2);
    return PreciseTail(this, precise, i_precise, [&](const MaskPose& p) {
        return SpriteMask_Rectangle(p, Nearest(x1), Nearest(y1), Nearest(x2), Nearest(y2));
    });
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise)
{
    if (markedForDestruction)
        return false;
    CSkeletonInstance* skeleton = PrepareSkeleton(this);
    if (!BoxMeets(this, x1, y1, x2, y2))
        return false;
    int32_t rx1 = Nearest(x1), ry1 = Nearest(y1), rx2 = Nearest(x2), ry2 = Nearest(y2);
    if (rx1 == rx2 || ry1 == ry2)
        return CollisionRectangle(x1, y1, x2, y2, precise);
    int32_t el = std::min(rx1, rx2), et = std::min(ry1, ry2), er = std::max(rx1, rx2), eb = std::max(ry1, ry2);
    double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    bool meets = (cx >= bboxLeft && cx <= bboxRight) || (cy >= bboxTop && cy <= bboxBottom);
    if (!meets) {
        const int32_t corners[4][2] = {{bboxLeft, bboxTop}, {bboxLeft, bboxBottom}, {bboxRight, bboxTop}, {bboxRight, bboxBottom}};
        for (const auto& c : corners)
            if (PointInEllipse(el, et, er, eb, c[0], c[1])) {
                meets = true;
                break;
            }
        if (!meets)
            return false;
    }
    if (skeleton != nullptr && precise && i_precise)
        return skeleton->CollideEllipse(SkeletonPoseOf(this), static_cast<float>(el), static_cast<float>(et),
                                        static_cast<float>(er), static_cast<float>(eb));
    return PreciseTail(this, precise, i_precise, [&](const MaskPose& p) {
        return SpriteMask_Ellipse(p, el, et, er, eb);
    });
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise)
{
    if (markedForDestruction)
        return false;
    CSkeletonInstance* skeleton = PrepareSkeleton(this);
    if (!BoxMeets(this, x1, y1, x2, y2))
        return false;
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double left = bboxLeft, right1 = bboxRight + 1.0;
    if (ax < left) {
        ay = (left - ax) * (by - ay) / (bx - ax) + ay;
        ax = left;
    }
    if (bx > right1) {
        by = (right1 - bx) * (by - ay) / (bx - ax) + by;
        bx = right1;
    }
    if ((ay < bboxTop && by < bboxTop) || (ay >= bboxBottom + 1.0 && by >= bboxBottom + 1.0))
        return false;
    if (skeleton != nullptr && precise && i_precise)
        return skeleton->CollideLine(SkeletonPoseOf(this).frame, x, y, imageXScale, imageYScale, imageAngle,
                                     static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                                     static_cast<float>(by));
    return PreciseTail(this, precise, i_precise, [&](const MaskPose& p) {
        return SpriteMask_Line(p, Nearest(ax), Nearest(ay), Nearest(bx), Nearest(by));
    });
}

bool CInstance::CollisionInstance(CInstance* other, bool precise)
{
    if (other == nullptr || other == this || markedForDestruction || other->markedForDestruction)
        return false;
    ProfileScope scope(PROFILE_COLLISION_INSTANCE);
    if (GetSkeletonInstance() != nullptr)
        return CollisionSkeleton(other, precise);
    if (other->GetSkeletonInstance() != nullptr)
        return other->CollisionSkeleton(this, precise);
    EnsureBoundingBox();
    other->EnsureBoundingBox();
    if (!BoxesOverlap(this, other))
        return false;
    MaskPose a, b;
    SpriteShape sa, sb;
    if (!Pose(this, &a, &sa) || !Pose(other, &b, &sb))
        return false;
    if (!precise || (!sa.precise && !sb.precise))
        return true;
    PlaceForMaskTest(&a);
    PlaceForMaskTest(&b);
    ProfileScope preciseScope(PROFILE_PRECISE_COLLISION);
    return SpriteMask_Sprite(a, b);
}

bool CInstance::CollisionSkeleton(CInstance* other, bool precise)
{
    if (other == nullptr || other == this || markedForDestruction || other->markedForDestruction)
        return false;
    CSkeletonInstance* skeleton = PrepareSkeleton(this);
    CSkeletonInstance* otherSkeleton = PrepareSkeleton(other);
    if (skeleton == nullptr || !BoxesOverlap(this, other))
        return false;
    MaskPose a, b;
    SpriteShape sa, sb;
    if (!Pose(this, &a, &sa) || !Pose(other, &b, &sb))
        return false;
    const bool otherPrecise = otherSkeleton != nullptr ? other->i_precise : sb.precise;
    if (!precise || (!i_precise && !otherPrecise))
        return true;
    if (otherSkeleton != nullptr)
        return skeleton->CollideSkeleton(SkeletonPoseOf(this), *otherSkeleton, SkeletonPoseOf(other));
    PlaceForMaskTest(&b);
    const int32_t box[4] = {b.left, b.top, b.right, b.bottom};
    return skeleton->CollideSprite(SkeletonPoseOf(this), Sprite_Get(b.sprite), box, b.frame, b.x, b.y, b.xscale,
                                   b.yscale, b.angle);
}
