// Paths: control points with relative speeds, the straight or smoothed
// polyline computed from them with running distances, position queries by
// distance, and the path registry filled from the PATH chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PathPoint {
    float x = 0, y = 0, speed = 0;
};

struct PathComputedPoint {
    float x = 0, y = 0, speed = 0, distance = 0;
};

struct PathPosition {
    float x = 0, y = 0, speed = 0;
};

class CPath {
public:
    CPath() = default;
    /// Back to a new path: no points, straight, closed, precision 4.
    void Init();
    void Assign(const CPath& source);
    void Clear();
    void InsertPoint(int32_t index, float x, float y, float speed);
    int32_t AddPoint(float x, float y, float speed);
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    void Reverse();
    void Shift(float dx, float dy);
    void Append(const CPath* other);
    void Mirror();
    void Flip();
    void Rotate(float angle);
    void Rescale(float sx, float sy);
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    void SetPrecision(int32_t precision);
    void GetCentre(float* cx, float* cy) const;

    PathPosition GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }
    /// The control point, or zeros outside 0 .. count - 1.
    PathPoint GetPoint(int32_t index) const;
    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    int32_t PointCount() const { return static_cast<int32_t>(m_points.size()); }
    int32_t Kind() const { return m_kind; }
    bool Closed() const { return m_closed; }
    int32_t Precision() const { return m_precision; }
    const std::vector<PathComputedPoint>& Computed() const { return m_computed; }

    /// Fills kind, closed, precision and points (the loader's entry fields).
    void SetLoaded(int32_t kind, bool closed, int32_t precision, std::vector<PathPoint> points);

private:
    void Recompute();
    void ComputeStraight();
    void ComputeSmooth();
    void Subdivide(int32_t depth, const PathPoint& a, const PathPoint& b, const PathPoint& c);
    void ComputeLength();
    void AddComputed(const PathPoint& p);

    std::vector<PathPoint> m_points;
    std::vector<PathComputedPoint> m_computed;
    int32_t m_kind = 0;
    bool m_closed = true;
    int32_t m_precision = 4;
    float m_length = 0, m_time = 0;
};

// ---- Registry ----------------------------------------------------------------
void Path_Init();
void Path_ClearAll();
/// Reads a PATH chunk (payload inside the package image; offsets are file
/// offsets). False with *error set when an entry lies outside the image or
/// has a negative or oversized point count.
bool Path_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error);
int32_t Path_Count();
bool Path_Exists(int32_t index);
CPath* Path_Get(int32_t index);
const char* Path_GetName(int32_t index);
int32_t Path_Find(const char* name);
int32_t Path_Add();
int32_t Path_Duplicate(int32_t index);
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
void Path_FreeAll();
