// Collision of a posed skeleton with an ellipse, a sprite's mask and another
// skeleton. The area tests scan whole pixels of the overlap of the two boxes;
// the scan is clipped to the 32-bit range and thinned out when the overlap
// is huge, so giant scales cannot make it run without end.
#include <algorithm>
#include <cmath>

#include "resources/skeleton/skeleton_instance.h"
#include "resources/sprite.h"

namespace {

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
/// Most points an area test looks at; larger overlaps are sampled evenly.
constexpr int64_t kSkeletonScanPoints = int64_t{1} << 22;

/// Whole positions first..last (inclusive) of lo..hi clipped to the 32-bit
/// range; false when empty (or not a number).
bool SkeletonScanAxis(double lo, double hi, int64_t* first, int64_t* last)
{
    if (!(lo <= hi))
        return false;
    lo = std::clamp(std::trunc(lo), -2147483648.0, 2147483647.0);
    hi = std::clamp(std::trunc(hi), -2147483648.0, 2147483647.0);
    *first = static_cast<int64_t>(lo);
    *last = static_cast<int64_t>(hi);
    return *first <= *last;
}

/// Visits the points of a scan area, every `step`-th one per axis so that
/// at most about kSkeletonScanPoints are visited; stops at the first hit.
template <typename Visit>
bool SkeletonScanArea(int64_t x0, int64_t x1, int64_t y0, int64_t y1, Visit visit)
{
    const double area = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    int64_t step = 1;
    if (area > static_cast<double>(kSkeletonScanPoints))
        step = static_cast<int64_t>(std::ceil(std::sqrt(area / static_cast<double>(kSkeletonScanPoints))));
    for (int64_t i = x0; i <= x1; i += step)
        for (int64_t j = y0; j <= y1; j += step)
            if (visit(static_cast<double>(i), static_cast<double>(j)))
                return true;
    return false;
}

}  // namespace

bool CSkeletonInstance::CollideEllipse(const SkeletonPose& pose, float x1, float y1, float x2, float y2)
{
    if (!IsBound() || m_bounds == nullptr)
        return false;
    PoseAt(pose);
    const double cx = (static_cast<double>(x1) + x2) / 2, cy = (static_cast<double>(y1) + y2) / 2;
    const double rx = (static_cast<double>(x2) - x1) / 2, ry = (static_cast<double>(y2) - y1) / 2;
    int64_t i0, i1, j0, j1;
    if (!SkeletonScanAxis(std::max<double>(m_bounds->minX, x1), std::min<double>(x2, m_bounds->maxX), &i0, &i1) ||
        !SkeletonScanAxis(std::max<double>(m_bounds->minY, y1), std::min<double>(y2, m_bounds->maxY), &j0, &j1))
        return false;
    ISkeletonKit& kit = SkeletonKit_Get();
    return SkeletonScanArea(i0, i1, j0, j1, [&](double i, double j) {
        const double u = (i - cx) / rx, v = (j - cy) / ry;
        return u * u + v * v <= 1.0 &&
               kit.BoundsContainsPoint(m_bounds, static_cast<float>(i), static_cast<float>(j));
    });
}

bool CSkeletonInstance::CollideSprite(const SkeletonPose& pose, CSprite* sprite, const int32_t box[4],
                                      int32_t spriteFrame, float spriteX, float spriteY, float spriteXScale,
                                      float spriteYScale, float spriteAngle)
{
    if (!IsBound() || m_bounds == nullptr)
        return false;
    PoseAt(pose);
    if (sprite == nullptr || sprite->frameCount <= 0)
        return false;
    sprite->UnpackMasks();
    const CollisionMask* mask = sprite->MaskFor(spriteFrame);
    const size_t maskBytes = static_cast<size_t>(std::max(sprite->width, 0)) * std::max(sprite->height, 0);
    if (mask != nullptr && mask->bytes.size() < maskBytes)
        mask = nullptr;  // a short mask reads as none rather than past its end
    int64_t i0, i1, j0, j1;
    if (!SkeletonScanAxis(std::max<double>(m_bounds->minX, box[0]), std::min<double>(box[2], m_bounds->maxX), &i0,
                          &i1) ||
        !SkeletonScanAxis(std::max<double>(m_bounds->minY, box[1]), std::min<double>(box[3], m_bounds->maxY), &j0,
                          &j1))
        return false;
    const double a = spriteAngle * kDegreesToRadians;
    const double c = std::cos(a), s = std::sin(a);
    ISkeletonKit& kit = SkeletonKit_Get();
    return SkeletonScanArea(i0, i1, j0, j1, [&](double i, double j) {
        const double dx = i - spriteX, dy = j - spriteY;
        const double fx = (dx * c - dy * s) / spriteXScale + sprite->xOrigin;
        const double fy = (dy * c + dx * s) / spriteYScale + sprite->yOrigin;
        if (!(fx > -1.0 && fx < sprite->width && fy > -1.0 && fy < sprite->height))
            return false;
        const int px = static_cast<int>(std::trunc(fx)), py = static_cast<int>(std::trunc(fy));
        if (px < 0 || py < 0)
            return false;
        if (mask != nullptr && mask->bytes[static_cast<size_t>(py) * static_cast<size_t>(sprite->width) +
                                           static_cast<size_t>(px)] == 0)
            return false;
        return kit.BoundsContainsPoint(m_bounds, static_cast<float>(i), static_cast<float>(j));
    });
}

bool CSkeletonInstance::CollideSkeleton(const SkeletonPose& pose, CSkeletonInstance& other,
                                        const SkeletonPose& otherPose)
{
    if (!IsBound() || m_bounds == nullptr || !other.IsBound() || other.m_bounds == nullptr)
        return false;
    PoseAt(pose);
    other.PoseAt(otherPose);
    ISkeletonKit& kit = SkeletonKit_Get();
    for (const std::vector<float>& polygon : other.m_bounds->polygons) {
        const size_t n = polygon.size() / 2;
        for (size_t k = 0; k < n; ++k) {
            const size_t next = (k + 1) % n;
            if (kit.BoundsIntersectsSegment(m_bounds, polygon[2 * k], polygon[2 * k + 1], polygon[2 * next],
                                            polygon[2 * next + 1]))
                return true;
        }
    }
    return false;
}
