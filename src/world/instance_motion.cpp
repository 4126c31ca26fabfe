// Instance geometry and motion: the setters that keep the bounding box and
// the collision lists current, the coupled speed/direction and
// hspeed/vspeed forms, friction and gravity, and movement along a path.
// Fields are single precision; intermediate sums are formed in double.
#include <cmath>

#include "world/collision.h"
#include "base/profiler.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/path.h"
#include "world/sprite_shape.h"

namespace {

// Keeps an instance's position, velocity, bounding box and path progress in step. Velocity is held
// twice, as speed with direction and as hspeed with vspeed: a setter writes one form, and
// SpeedToDirection or DirectionToSpeed rebuilds the other. Changes to position, scale, angle or
// mask mark the instance moved, and ComputeBoundingBox derives the box from them and the sprite
// shape. Code that overwrites position or path progress settles the owed copy of the previous
// values first.
constexpr float kPi = 3.1415927410125732f;
constexpr double kSnap = static_cast<double>(0.0001f);

// A value that is not a finite number is taken as 0: a direction or speed of
// infinity or NaN would otherwise never settle.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
double Finite(double v) { return std::isfinite(v) ? v : 0.0; }

// A value within the tolerance of an integer becomes that integer.
double Snap(double v)
{
    // 2.99995 becomes 3 while 2.9998 stays. NaN and infinity fail the comparison and come back
    // unchanged, so callers apply Finite afterwards.
    double r = std::nearbyint(v);
    return std::fabs(v - r) < kSnap ? r : v;
}

// Box coordinate from a double: truncation with the collision tree, else
// nearest with ties to even.
int32_t BoxRound(double v)
{
    v = Finite(v);
    // The limit is the largest single-precision value below 2^31. A cast from outside int32 is
    // undefined, and callers still subtract 1 from the result.
    if (v > 2147483520.0)
        v = 2147483520.0;
    if (v < -2147483520.0)
        v = -2147483520.0;
    return static_cast<int32_t>(g_CollisionTreeOption ? std::trunc(v) : std::nearbyint(v));
}

int32_t Truncate(float v) { return BoxRound(std::trunc(static_cast<double>(Finite(v)))); }

}  // namespace

void CInstance::SetPosition(float nx, float ny)
{
    if (nx == x && ny == y)
        return;
    // The owed copy must be made while x and y still hold the old position.
    InstanceWork_SettlePrevious(this);
    x = nx;
    y = ny;
    MarkMoved();
}

namespace {

// Stores a value that shapes the box; a change marks the instance moved.
template <typename T>
void SetShaping(CInstance* instance, T* field, T value)
{
    if (value == *field)
        return;
    *field = value;
    instance->MarkMoved();
}

}  // namespace

void CInstance::SetImageXScale(float v) { SetShaping(this, &imageXScale, v); }
void CInstance::SetImageYScale(float v) { SetShaping(this, &imageYScale, v); }
void CInstance::SetImageAngle(float v) { SetShaping(this, &imageAngle, v); }
void CInstance::SetMaskIndex(int32_t i) { SetShaping(this, &maskIndex, i); }

namespace {

// Stores a field the frame's walks read and marks the walks that act on it.
template <typename T>
void StoreWalked(CInstance* instance, T* field, T value, uint8_t marks)
{
    *field = value;
    InstanceWork_Mark(instance, marks);
}

}  // namespace

void CInstance::SetFriction(float v) { StoreWalked(this, &friction, v, WORK_MOTION); }
void CInstance::SetGravity(float v) { StoreWalked(this, &gravity, v, WORK_MOTION); }
void CInstance::SettlePrevious() { InstanceWork_SettlePrevious(this); }
// An owed copy is made first: it fills the other previous values too.
void CInstance::SetXPrevious(float v)
{
    InstanceWork_SettlePrevious(this);
    StoreWalked(this, &xprevious, v, WORK_PREVIOUS);
}
void CInstance::SetYPrevious(float v)
{
    InstanceWork_SettlePrevious(this);
    StoreWalked(this, &yprevious, v, WORK_PREVIOUS);
}
// the base clamps the path positions to 0 .. 1
void CInstance::SetPathPosition(float v)
{
    InstanceWork_SettlePrevious(this);
    CInstanceBase::SetPathPosition(v);
    InstanceWork_Mark(this, WORK_PREVIOUS);
}
void CInstance::SetPathPositionPrevious(float v)
{
    InstanceWork_SettlePrevious(this);
    CInstanceBase::SetPathPositionPrevious(v);
    InstanceWork_Mark(this, WORK_PREVIOUS);
}
void CInstance::SetVisible(bool v) { StoreWalked(this, &visible, v, WORK_VISIBLE | WORK_DRAW); }
void CInstance::SetTimelineRunning(bool v) { StoreWalked(this, &timelineRunning, v, WORK_TIMELINE); }

// ---- Speed and direction ----------------------------------------------------------

void CInstance::SetDirection(float d)
{
    // fmod gives what repeated steps of 360 would, without a loop that a
    // huge value could keep running.
    double w = std::fmod(static_cast<double>(Finite(d)), 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here. An input of -360
    // leaves a negative zero, which the + 0.0 below turns into plain 0.
    if (w < 0)
        w += 360.0;
    // A tiny negative angle rounds up to 360 in single precision: that is 0.
    direction = static_cast<float>(std::fmod(static_cast<double>(static_cast<float>(w)), 360.0) + 0.0);
    DirectionToSpeed();
}

void CInstance::SetSpeed(float s)
{
    s = Finite(s);
    if (s == speed)
        return;
    speed = s;
    DirectionToSpeed();
}

void CInstance::SetHSpeed(float v)
{
    v = Finite(v);
    // Recomputing for an equal value could lose the direction: at rest, SpeedToDirection would
    // reset it to 0.
    if (v == hspeed)
        return;
    hspeed = v;
    SpeedToDirection();
}

void CInstance::SetVSpeed(float v)
{
    v = Finite(v);
    if (v == vspeed)
        return;
    vspeed = v;
    SpeedToDirection();
}

void CInstance::SpeedToDirection()
{
    double d;
    // y grows downwards, so a positive vspeed points to 270. Taking the vertical case apart gives
    // exact angles, and no motion at all gives 0.
    if (hspeed == 0.0f) {
        d = vspeed > 0 ? 270.0 : (vspeed < 0 ? 90.0 : 0.0);
    } else {
        double a = std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed)) * 180.0 / static_cast<double>(kPi);
        // atan2 turns clockwise on screen, direction counter-clockwise: hspeed 1 with vspeed 1
        // gives 45 and becomes 315.
        d = a > 0 ? 360.0 - a : -a;
    }
    // Snapping comes before the wrap, so 359.99995 becomes 360 and then 0.
    d = std::fmod(Snap(d), 360.0);
    direction = static_cast<float>(Finite(d));
    // speed comes out as a length, never negative: hspeed -2 held as speed -2 at direction 0 is
    // rewritten as speed 2 at direction 180.
    float sum = static_cast<float>(static_cast<double>(hspeed) * hspeed + static_cast<double>(vspeed) * vspeed);
    speed = static_cast<float>(Finite(Snap(std::sqrt(static_cast<double>(sum)))));
    InstanceWork_Mark(this, WORK_MOTION);
    MarkMoved();
}

void CInstance::DirectionToSpeed()
{
    // The single-precision angle leaves a tiny nonzero cosine at direction 90; Snap removes it, so
    // speed 4 gives hspeed 0 and vspeed -4, which is upwards.
    float a = direction * kPi / 180.0f;
    hspeed = static_cast<float>(Finite(Snap(std::cos(static_cast<double>(a)) * speed)));
    vspeed = static_cast<float>(Finite(Snap(std::sin(static_cast<double>(a)) * -static_cast<double>(speed))));
    InstanceWork_Mark(this, WORK_MOTION);
    MarkMoved();
}

void CInstance::AddMotion(float dir, float length)
{
    float a = Finite(dir) * kPi / 180.0f;
    length = Finite(length);
    hspeed = static_cast<float>(Finite(hspeed + std::cos(static_cast<double>(a)) * length));
    vspeed = static_cast<float>(Finite(vspeed - std::sin(static_cast<double>(a)) * length));
    SpeedToDirection();
}

void CInstance::ApplyFrictionAndGravity()
{
    if (friction != 0) {
        // Friction pulls towards 0 from either side and stops there: speed 0.3 with friction 0.5
        // gives -0.2 and is set to 0. A negative friction speeds the instance up.
        float n = speed > 0 ? speed - friction : speed + friction;
        if ((speed > 0 && n < 0) || (speed < 0 && n > 0)) {
            speed = 0;
            DirectionToSpeed();
        } else if (speed != 0 && n != speed) {
            speed = Finite(n);
            DirectionToSpeed();
        }
    }
    // Gravity comes after friction, so friction acts on it only in the next step: from rest, 0.5
    // of each gives speed 0.5 on every step.
    if (gravity != 0)
        AddMotion(gravityDirection, gravity);
}

// ---- Bounding box -------------------------------------------------------------------

void CInstance::ComputeBoundingBox()
{
    ProfileScope scope(PROFILE_COMPUTE_BOUNDING_BOX);
    // Collision_TreeUpdate is given the box as it was before the writes below.
    const int32_t oldBox[4] = {bboxLeft, bboxTop, bboxRight, bboxBottom};
    SpriteShape shape;
    if (!SpriteShape_Get(MaskSprite(), &shape)) {
        bboxLeft = bboxRight = Truncate(x);
        bboxTop = bboxBottom = Truncate(y);
        i_precise = false;
    } else if (imageAngle == 0.0f) {
        const double sx = imageXScale, sy = imageYScale;
        // With shape columns 0 to 15, origin 8, scale 2 and x 100, left is 84 and right is 84 + 32
        // = 116, stored inclusively as 115. Adding the width to the rounded left keeps a
        // whole-numbered width the same at a fractional x.
        int32_t left = BoxRound((shape.left - shape.xorigin) * sx + x);
        int32_t right = BoxRound((shape.right - shape.left + 1) * sx + left);
        // A negative scale runs leftwards: scale -1 gives 108 and 92, swapped and stored as 92 to
        // 107.
        if (left > right)
            std::swap(left, right);
        int32_t top = BoxRound((shape.top - shape.yorigin) * sy + y);
        int32_t bottom = BoxRound((shape.bottom - shape.top + 1) * sy + top);
        if (top > bottom)
            std::swap(top, bottom);
        bboxLeft = left;
        bboxTop = top;
        bboxRight = right - 1;
        bboxBottom = bottom - 1;
        i_precise = shape.precise;
    } else {
        float a = imageAngle * kPi / 180.0f;
        double c = std::cos(static_cast<double>(a)), s = std::sin(static_cast<double>(a));
        float x1 = static_cast<float>((std::min(shape.left, shape.right) - shape.xorigin) * static_cast<double>(imageXScale));
        float x2 = static_cast<float>((std::max(shape.left, shape.right) - shape.xorigin + 1) * static_cast<double>(imageXScale));
        float y1 = static_cast<float>((std::min(shape.top, shape.bottom) - shape.yorigin) * static_cast<double>(imageYScale));
        float y2 = static_cast<float>((std::max(shape.top, shape.bottom) - shape.yorigin + 1) * static_cast<double>(imageYScale));
        // A corner is offset by c * cx + s * cy, and the two terms vary independently, so adding
        // their minima finds the leftmost corner without computing all four. Offsets of -8 to 8 by
        // -4 to 4 at angle 90 span 8 across and 16 down.
        bboxLeft = BoxRound(x + std::min(c * x1, c * x2) + std::min(s * y1, s * y2));
        bboxRight = BoxRound(x + std::max(c * x1, c * x2) + std::max(s * y1, s * y2)) - 1;
        bboxTop = BoxRound(y + std::min(c * y1, c * y2) - std::max(s * x1, s * x2));
        bboxBottom = BoxRound(y + std::max(c * y1, c * y2) - std::min(s * x1, s * x2)) - 1;
        i_precise = shape.precise;
    }
    bboxDirty = false;
    ForgetPackedBox();
    Collision_TreeUpdate(this, oldBox);
}

// ---- Paths ----------------------------------------------------------------------------

void CInstance::StartPath(int32_t path, float pathSpeed0, float scale, float orientation, bool relative, int32_t endAction)
{
    InstanceWork_SettlePrevious(this);
    InstanceWork_Mark(this, WORK_MOTION | WORK_PREVIOUS);
    pathIndex = path;
    if (path < 0)
        return;
    CPath* p = Path_Get(path);
    // The negated test refuses a NaN length too; AdvancePath divides by the length.
    if (p == nullptr || !(p->GetLength() > 0)) {
        pathIndex = -1;
        return;
    }
    pathSpeed = Finite(pathSpeed0);
    pathPosition = pathSpeed >= 0 ? 0.0f : 1.0f;
    pathPositionPrevious = pathPosition;
    pathScale = Finite(scale);
    // Speed, position and scale are already stored here; only the index is taken back. A scale of
    // 0 passes.
    if (pathScale < 0) {
        pathIndex = -1;
        return;
    }
    pathOrientation = Finite(orientation);
    pathEndAction = endAction;
    // The anchor is where point 0 of the path lies in the room. An absolute path uses its own
    // point 0 even when a negative speed places the instance at the far end.
    if (relative) {
        i_pathxstart = x;
        i_pathystart = y;
    } else {
        PathPosition at = p->GetPosition(pathPosition);
        SetPosition(at.x, at.y);
        PathPosition origin = p->GetPosition(0);
        i_pathxstart = origin.x;
        i_pathystart = origin.y;
    }
}

bool CInstance::AdvancePath()
{
    if (pathIndex < 0)
        return false;
    CPath* p = Path_Get(pathIndex);
    if (p == nullptr || !(p->GetLength() > 0))
        return false;
    InstanceWork_SettlePrevious(this);
    const float a = pathOrientation * kPi / 180.0f;
    const double c = std::cos(static_cast<double>(a)), s = std::sin(static_cast<double>(a));
    // A scale of 0 gives an infinite step; the position then ends the path.
    double k = p->GetSpeed(pathPosition) / (100.0 * pathScale);
    // With length 200, path speed 4, point speed 100 and scale 1 the step is 4 / 200 = 0.02; scale
    // 2 halves it, as the path is twice as long.
    float position = static_cast<float>(pathPosition + pathSpeed * k / p->GetLength());
    // Path speed 0 with scale 0 multiplies 0 by infinity, which is NaN.
    if (std::isnan(position))
        position = 1.0f;
    bool ended = false;
    if (position >= 1 || position <= 0) {
        ended = pathSpeed != 0;
        switch (pathEndAction) {
        case 0:
            if (pathSpeed != 0) {
                position = 1;
                // Later steps stop, but p is still used below, so this step places the instance.
                pathIndex = -1;
            }
            break;
        case 1:
            // The overshoot is carried over: 1.02 continues at 0.02 and -0.02 at 0.98.
            position = position < 0 ? position + 1 : position - 1;
            break;
        case 2: {
            PathPosition p0 = p->GetPosition(0), p1 = p->GetPosition(1);
            double dx = p1.x - p0.x, dy = p1.y - p0.y;
            // The next lap starts where this one stopped, so the anchor moves by the rotated,
            // scaled offset between the ends: 100 for a path from 0 to 100 at scale 1.
            double ox = (dx * c + dy * s) * pathScale, oy = (dy * c - dx * s) * pathScale;
            if (position < 0) {
                i_pathxstart = static_cast<float>(i_pathxstart - ox);
                i_pathystart = static_cast<float>(i_pathystart - oy);
                position += 1;
            } else {
                i_pathxstart = static_cast<float>(i_pathxstart + ox);
                i_pathystart = static_cast<float>(i_pathystart + oy);
                position -= 1;
            }
            break;
        }
        case 3:
            // Reflects at the ends: 1.03 becomes 0.97 and runs backwards, -0.03 becomes 0.03 and
            // runs forwards.
            if (position < 0) {
                position = -position;
                pathSpeed = std::fabs(pathSpeed);
            } else {
                position = 2 - position;
                pathSpeed = -std::fabs(pathSpeed);
            }
            break;
        default:
            position = 1;
            pathIndex = -1;
            break;
        }
    }
    pathPosition = position;
    InstanceWork_Mark(this, WORK_PREVIOUS);
    PathPosition at = p->GetPosition(position);
    PathPosition origin = p->GetPosition(0);
    double dx = at.x - origin.x, dy = at.y - origin.y;
    // Turns the offset from point 0 counter-clockwise on screen: orientation 90 takes (10, 0) to
    // (0, -10).
    float nx = static_cast<float>((c * dx + s * dy) * pathScale + i_pathxstart);
    float ny = static_cast<float>((c * dy - s * dx) * pathScale + i_pathystart);
    float h = static_cast<float>(static_cast<double>(nx) - x), v = static_cast<float>(static_cast<double>(ny) - y);
    // The step goes into hspeed and vspeed only to derive direction; clearing speed afterwards
    // keeps ordinary motion from adding it again. A step of (3, -4) gives speed 5, then 0, and
    // leaves direction near 53.13.
    if (h != hspeed) {
        hspeed = Finite(h);
        SpeedToDirection();
    }
    if (v != vspeed) {
        vspeed = Finite(v);
        SpeedToDirection();
    }
    if (speed != 0) {
        speed = 0;
        DirectionToSpeed();
    }
    if (nx != x || ny != y) {
        x = nx;
        y = ny;
        MarkMoved();
    }
    return ended;
}
