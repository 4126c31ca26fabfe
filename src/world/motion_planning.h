// Motion planning: the cell grids with their breadth-first path search, and
// the linear and potential steppers that move an instance around obstacles.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CPath;

class CGrid {
public:
    CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    void ClearAll();
    void SetCell(int32_t x, int32_t y, int32_t value);
    int32_t GetCell(int32_t x, int32_t y) const;
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    void AddInstance(CInstance* instance, bool precise);
    /// Shortest cell path from start to goal into path; false (path kept) when
    /// either point is outside the grid or blocked, or no way exists.
    bool FindPath(CPath* path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonal);
    void Draw() const;

    int32_t left, top, hcells, vcells, cellWidth, cellHeight;
    std::vector<int32_t> cells;  ///< column-major: (x, y) at x * vcells + y; 0 free, -1 blocked

private:
    void CellRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* c0, int32_t* r0, int32_t* c1, int32_t* r1) const;
    void BuildPath(CPath* path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, int32_t goal, int32_t start, bool diagonal);
};

/// A new grid, or -1 (with a non-fatal error) for a cell size or count below 1
/// or more cells than a ds_grid may hold (CDS_Grid::SizeOk).
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
CGrid* MPGrid_Get(int32_t index);
void MPGrid_Destroy(int32_t index);
void MPGrid_FreeAll();
bool MPGrid_ToDsGrid(int32_t grid, int32_t dsGrid);

struct PotentialSettings {
    float maxRotation = 30, rotationStep = 10, ahead = 3;
    bool onSpot = true;
};
PotentialSettings& MP_Settings();
void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
float MP_PointDirection(float x1, float y1, float x2, float y2);
bool MP_LinearStep(CInstance* inst, float gx, float gy, float step, int32_t object, bool checkAll);
bool MP_LinearPath(CInstance* inst, CPath* path, float gx, float gy, float step, int32_t object, bool checkAll);
bool MP_PotentialStep(CInstance* inst, float gx, float gy, float step, int32_t object, bool checkAll);
bool MP_PotentialPath(CInstance* inst, CPath* path, float gx, float gy, float step, float factor, int32_t object, bool checkAll);
