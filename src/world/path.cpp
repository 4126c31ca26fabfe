// CPath: control points, the computed polyline and positions along it.
#include "world/path.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a path's control points and the polyline derived from them, and answers position queries
// along that line. Edits change the points or settings and then call Recompute, which rebuilds the
// polyline as straight or smoothed and afterwards its running distances and totals. GetPosition
// reads just the computed line, so a new method that changes points, kind, closing or precision
// must also end in Recompute, or queries will return the old shape.
constexpr float kPi = 3.1415927410125732f;

PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

float SquaredGap(const PathPoint& a, const PathPoint& b)
{
    float dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

void CPath::Init()
{
    m_points.clear();
    m_kind = 0;
    m_closed = true;
    m_precision = 4;
    Recompute();
}

void CPath::Assign(const CPath& source)
{
    m_kind = source.m_kind;
    m_closed = source.m_closed;
    m_precision = source.m_precision;
    m_points = source.m_points;
    Recompute();
}

// Drops the points and asks for their memory to be released, but keeps kind, closing and
// precision, unlike Init.
void CPath::Clear()
{
    m_points.clear();
    m_points.shrink_to_fit();
    Recompute();
}

// Stores the values as given, without the limits of SetKind and SetPrecision. Recompute treats a
// kind other than 1 as straight, and ComputeSmooth clamps the precision itself.
void CPath::SetLoaded(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points)
{
    m_kind = kind;
    m_closed = closed;
    m_precision = precision;
    m_points = std::move(points);
    Recompute();
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed)
{
    // An index equal to the count is allowed and appends, which AddPoint relies on; other indices
    // outside the list are ignored.
    if (index < 0 || index > PointCount())
        return;
    m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
    Recompute();
}

int32_t CPath::AddPoint(float x, float y, float speed)
{
    int32_t index = PointCount();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed)
{
    if (index < 0 || index >= PointCount())
        return;
    m_points[index] = {x, y, speed};
    Recompute();
}

void CPath::DeletePoint(int32_t index)
{
    if (index < 0 || index >= PointCount())
        return;
    m_points.erase(m_points.begin() + index);
    Recompute();
}

void CPath::Reverse()
{
    if (m_points.size() < 2)
        return;
    std::reverse(m_points.begin(), m_points.end());
    Recompute();
}

void CPath::Shift(float dx, float dy)
{
    for (PathPoint& p : m_points) {
        p.x += dx;
        p.y += dy;
    }
    Recompute();
}

void CPath::Append(const CPath* other)
{
    if (other == nullptr || other->m_points.empty())
        return;
    std::vector<PathPoint> add = other->m_points;  // other may be this path
    m_points.insert(m_points.end(), add.begin(), add.end());
    Recompute();
}

// The middle of the bounding box, not the average of the points: x values 0, 0 and 10 give 5.
// Without points the start limits cancel out and the result is 0, 0.
void CPath::GetCentre(float* cx, float* cy) const
{
    float minx = 1e8f, maxx = -1e8f, miny = 1e8f, maxy = -1e8f;
    for (const PathPoint& p : m_points) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    *cx = (maxx + minx) / 2;
    *cy = (maxy + miny) / 2;
}

// Reflects x about the centre: with x from 0 to 10, a point at 4 moves to 2 * 5 - 4 = 6.
void CPath::Mirror()
{
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points)
        p.x = 2 * cx - p.x;
    Recompute();
}

void CPath::Flip()
{
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points)
        p.y = 2 * cy - p.y;
    Recompute();
}

// The angle is in degrees. At 90, a point 10 to the right of the centre ends up 10 towards smaller
// y. The centre is taken once before the loop, since it would drift if it were computed from
// points already turned.
void CPath::Rotate(float angle)
{
    float cx, cy;
    GetCentre(&cx, &cy);
    float a = angle * kPi / 180.0f;
    float c = std::cos(a), s = std::sin(a);
    for (PathPoint& p : m_points) {
        float rx = p.x - cx, ry = p.y - cy;
        p.x = cx + (rx * c + ry * s);
        p.y = cy + (ry * c - rx * s);
    }
    Recompute();
}

void CPath::Rescale(float sx, float sy)
{
    float cx, cy;
    GetCentre(&cx, &cy);
    for (PathPoint& p : m_points) {
        p.x = cx + (p.x - cx) * sx;
        p.y = cy + (p.y - cy) * sy;
    }
    Recompute();
}

void CPath::SetKind(int32_t kind)
{
    m_kind = kind == 1 ? 1 : 0;
    Recompute();
}

void CPath::SetClosed(bool closed)
{
    m_closed = closed;
    Recompute();
}

void CPath::SetPrecision(int32_t precision)
{
    m_precision = std::clamp(precision, 0, 8);
    Recompute();
}

PathPoint CPath::GetPoint(int32_t index) const
{
    if (index < 0 || index >= PointCount())
        return PathPoint{};
    return m_points[index];
}

// ---- Polyline ----------------------------------------------------------------------

void CPath::Recompute()
{
    if (m_kind == 1)
        ComputeSmooth();
    else
        ComputeStraight();
    // Has to come last, as it writes distances into the points just built; AddComputed leaves them
    // at 0.
    ComputeLength();
}

void CPath::AddComputed(const PathPoint& p) { m_computed.push_back({p.x, p.y, p.speed, 0}); }

void CPath::ComputeStraight()
{
    m_computed.clear();
    for (const PathPoint& p : m_points)
        AddComputed(p);
    // Repeats the first point so that the line, its length and its time include the way back to
    // the start.
    if (m_closed && !m_points.empty())
        AddComputed(m_points[0]);
}

void CPath::ComputeSmooth()
{
    m_computed.clear();
    const int32_t n = PointCount();
    if (n == 0)
        return;
    // Subdivision depth 8 is the most the setter allows; a loaded value is
    // stored as given but cannot deepen the recursion past it.
    const int32_t depth = std::clamp(m_precision, 0, 8);
    if (!m_closed)
        AddComputed(m_points[0]);
    // A closed path bends around every point, with the modulo wrapping the neighbours: for n = 3,
    // c = 3 means point 0 between points 2 and 1. An open path bends around the inner points and
    // adds its two ends itself, so with two points the loop is empty and a straight line remains.
    const int32_t first = 1, last = m_closed ? n : n - 2;
    for (int32_t c = first; c <= last; ++c) {
        const PathPoint& prev = m_points[(c - 1) % n];
        const PathPoint& cur = m_points[c % n];
        const PathPoint& next = m_points[(c + 1) % n];
        Subdivide(depth, Mid(prev, cur), cur, Mid(cur, next));
    }
    if (!m_closed) {
        AddComputed(m_points[n - 1]);
    } else if (!m_computed.empty()) {
        PathComputedPoint first = m_computed[0];
        m_computed.push_back(first);
    }
}

// Adds the inner points of the quadratic curve from a to c with control point b, where q is its
// middle. For a (0,0), b (8,0), c (8,8), q is (6,2). A half is split further only while its tested
// gap exceeds 4 units, compared as squares. The order left half, q, right half keeps the points in
// travel order. A depth of 4 yields at most 15 points per curve.
void CPath::Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c)
{
    if (depth == 0)
        return;
    PathPoint q{a.x * 0.25f + b.x * 0.5f + c.x * 0.25f, a.y * 0.25f + b.y * 0.5f + c.y * 0.25f,
                a.speed * 0.25f + b.speed * 0.5f + c.speed * 0.25f};
    if (SquaredGap(a, b) > 16.0f)
        Subdivide(depth - 1, a, Mid(a, b), q);
    AddComputed(q);
    if (SquaredGap(b, c) > 16.0f)
        Subdivide(depth - 1, q, Mid(b, c), c);
}

void CPath::ComputeLength()
{
    m_length = 0;
    m_time = 0;
    if (m_computed.empty())
        return;
    m_computed[0].distance = 0;
    for (size_t k = 1; k < m_computed.size(); ++k) {
        const PathComputedPoint& a = m_computed[k - 1];
        PathComputedPoint& b = m_computed[k];
        float dx = b.x - a.x, dy = b.y - a.y;
        float d = std::sqrt(dx * dx + dy * dy);
        m_length += d;
        b.distance = m_length;
        // Speeds are percentages, averaged over the segment: 60 units between speeds 100 and 50
        // take 60 / 0.75 = 80.
        m_time += d / ((a.speed + b.speed) * 0.5f / 100.0f);
    }
}

// Here t is the fraction of the total length, and values outside 0 to 1 give the ends. A path
// without computed points reports the origin at speed 100.
PathPosition CPath::GetPosition(float t) const
{
    const size_t count = m_computed.size();
    if (count == 0)
        return {0, 0, 100};
    const PathComputedPoint& first = m_computed[0];
    if (count == 1 || m_length == 0 || t <= 0)
        return {first.x, first.y, first.speed};
    if (t >= 1) {
        const PathComputedPoint& last = m_computed[count - 1];
        return {last.x, last.y, last.speed};
    }
    float a = m_length * t;
    // First segment whose end lies beyond a: a binary search over the
    // ascending distances.
    auto it = std::upper_bound(m_computed.begin() + 1, m_computed.end(), a,
                               [](float value, const PathComputedPoint& p) { return value < p.distance; });
    // Steps back from the segment's end to its start. With distances 0, 10 and 30, t = 0.5 gives a
    // = 15, the search finds 30, i is 1 and f is (15 - 10) / 20 = 0.25. If rounding leaves no end
    // beyond a, the last segment is used.
    size_t i = it == m_computed.end() ? count - 2 : static_cast<size_t>(it - m_computed.begin()) - 1;
    const PathComputedPoint& p = m_computed[i];
    const PathComputedPoint& q = m_computed[i + 1];
    // Avoids dividing by zero when the chosen segment has no length.
    if (q.distance == p.distance)
        return {p.x, p.y, p.speed};
    float f = (a - p.distance) / (q.distance - p.distance);
    return {p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.speed + (q.speed - p.speed) * f};
}
