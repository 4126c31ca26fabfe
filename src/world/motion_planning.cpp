// Grids with breadth-first path search, and the linear and potential steppers.
#include "world/motion_planning.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "graphics/draw_state.h"
#include "script/error_report.h"
#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/path.h"

namespace {

constexpr float kPi = 3.1415927410125732f;

// A grid's position in this vector is the handle given to callers. Destroyed grids leave a null
// entry, so the handles of the others stay valid.
std::vector<std::unique_ptr<CGrid>>& Grids()
{
    static std::vector<std::unique_ptr<CGrid>> grids;
    return grids;
}

// The search queue, kept between searches: each search pushes a cell at most
// once, so it never holds more than the grid's cell count.
std::vector<int32_t>& SearchQueue()
{
    static std::vector<int32_t> queue;
    return queue;
}

}  // namespace

// ---- CGrid ------------------------------------------------------------------------------

CGrid::CGrid(int32_t l, int32_t t, int32_t h, int32_t v, int32_t cw, int32_t ch)
    : left(l), top(t), hcells(h), vcells(v), cellWidth(cw), cellHeight(ch),
      cells(static_cast<size_t>(h) * static_cast<size_t>(v), 0)
{
}

// Zero marks a free cell and -1 a blocked one. FindPath also stores positive step labels while it
// runs and sets them back to zero before returning.
void CGrid::ClearAll() { std::fill(cells.begin(), cells.end(), 0); }

// Cells are stored column by column, unlike a tilemap: with 5 rows, cell (2, 3) is entry 2 * 5 + 3
// = 13. Writes outside the grid are ignored.
void CGrid::SetCell(int32_t x, int32_t y, int32_t value)
{
    if (x >= 0 && x < hcells && y >= 0 && y < vcells)
        cells[static_cast<size_t>(x) * vcells + y] = value;
}

int32_t CGrid::GetCell(int32_t x, int32_t y) const
{
    // Outside the grid reads the same as a blocked cell.
    if (x < 0 || x >= hcells || y < 0 || y >= vcells)
        return -1;
    return cells[static_cast<size_t>(x) * vcells + y];
}

void CGrid::CellRange(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* c0, int32_t* r0, int32_t* c1,
                      int32_t* r1) const
{
    // The corners may come in any order. The 64-bit type keeps the subtractions below from
    // overflowing. The result is clamped to the grid, and a rectangle past the right edge gives an
    // empty range: with 10 columns of 16 pixels from 0, x 200 to 210 gives c0 = 12 and c1 = 9, so
    // the callers' loops do nothing.
    int64_t minx = std::min(x1, x2), maxx = std::max(x1, x2), miny = std::min(y1, y2), maxy = std::max(y1, y2);
    *c0 = static_cast<int32_t>(std::max<int64_t>((minx - left) / cellWidth, 0));
    *c1 = static_cast<int32_t>(std::min<int64_t>((maxx - left) / cellWidth, hcells - 1));
    *r0 = static_cast<int32_t>(std::max<int64_t>((miny - top) / cellHeight, 0));
    *r1 = static_cast<int32_t>(std::min<int64_t>((maxy - top) / cellHeight, vcells - 1));
}

void CGrid::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    int32_t c0, r0, c1, r1;
    CellRange(x1, y1, x2, y2, &c0, &r0, &c1, &r1);
    for (int32_t x = c0; x <= c1; ++x)
        for (int32_t y = r0; y <= r1; ++y)
            cells[static_cast<size_t>(x) * vcells + y] = value;
}

void CGrid::AddInstance(CInstance* instance, bool precise)
{
    // The box fields are read directly below, so they must be brought up to date first.
    instance->EnsureBoundingBox();
    int32_t c0, r0, c1, r1;
    CellRange(instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom, &c0, &r0, &c1, &r1);
    for (int32_t x = c0; x <= c1; ++x)
        for (int32_t y = r0; y <= r1; ++y) {
            int32_t& cell = cells[static_cast<size_t>(x) * vcells + y];
            // Without precise, every cell under the bounding box is blocked. With it, a cell is
            // blocked only when the instance collides with that cell's rectangle, and cells
            // already blocked skip the costly test.
            if (!precise) {
                cell = -1;
            } else if (cell != -1) {
                // The rectangle ends on the cell's last pixel: with left 0 and 16-pixel cells,
                // column 1 covers 16 to 31, so neighbouring cells do not share an edge.
                float cx1 = static_cast<float>(left + x * cellWidth), cy1 = static_cast<float>(top + y * cellHeight);
                float cx2 = static_cast<float>(left + (x + 1) * cellWidth - 1), cy2 = static_cast<float>(top + (y + 1) * cellHeight - 1);
                if (instance->CollisionRectangle(cx1, cy1, cx2, cy2, true))
                    cell = -1;
            }
        }
}

// A breadth-first flood from the start cell that uses the grid itself as its distance table. Each
// cell entered gets its predecessor's label plus one, and BuildPath follows the labels back from
// the goal. A diagonal step counts the same as a straight one. On failure the path is left
// untouched.
bool CGrid::FindPath(CPath* path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool diagonal)
{
    auto inside = [&](int32_t px, int32_t py) {
        // The far edges are exclusive and computed in 64 bits, so a large grid does not wrap. Both
        // points must pass before they are turned into cell numbers, which index the array
        // unchecked.
        return px >= left && static_cast<int64_t>(px) < left + static_cast<int64_t>(hcells) * cellWidth && py >= top &&
               static_cast<int64_t>(py) < top + static_cast<int64_t>(vcells) * cellHeight;
    };
    if (path == nullptr || !inside(sx, sy) || !inside(gx, gy))
        return false;
    const int32_t start = ((sx - left) / cellWidth) * vcells + (sy - top) / cellHeight;
    const int32_t goal = ((gx - left) / cellWidth) * vcells + (gy - top) / cellHeight;
    if (cells[start] == -1 || cells[goal] == -1)
        return false;
    std::vector<int32_t>& queue = SearchQueue();
    queue.clear();
    // The start is labelled 1, not 0, because 0 means free and the flood would enter the start
    // again.
    cells[start] = 1;
    queue.push_back(start);
    bool found = false;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t c = queue[head];
        if (c == goal) {
            BuildPath(path, sx, sy, gx, gy, goal, start, diagonal);
            found = true;
            break;
        }
        // Neighbours of a cell labelled 1 get 2, theirs get 3, and so on. The queue hands cells
        // out in label order, so the goal is first reached by the fewest steps this search allows.
        const int32_t cx = c / vcells, cy = c % vcells, v = cells[c] + 1;
        auto freeAt = [&](int32_t x, int32_t y) {
            return x >= 0 && x < hcells && y >= 0 && y < vcells && cells[static_cast<size_t>(x) * vcells + y] == 0;
        };
        // All eight neighbours are read before take writes any label. Read later, a side cell just
        // taken would look occupied and rule out the diagonals beside it.
        const bool w = freeAt(cx - 1, cy), e = freeAt(cx + 1, cy), n = freeAt(cx, cy - 1), s = freeAt(cx, cy + 1);
        const bool sw = freeAt(cx - 1, cy + 1), se = freeAt(cx + 1, cy + 1), nw = freeAt(cx - 1, cy - 1),
                   ne = freeAt(cx + 1, cy - 1);
        auto take = [&](int32_t x, int32_t y) {
            int32_t k = x * vcells + y;
            cells[k] = v;
            queue.push_back(k);
        };
        if (w) take(cx - 1, cy);
        if (e) take(cx + 1, cy);
        if (n) take(cx, cy - 1);
        if (s) take(cx, cy + 1);
        if (diagonal) {
            // A diagonal is entered only when both cells beside it are free too, so the flood does
            // not squeeze past a blocked corner.
            if (sw && s && w) take(cx - 1, cy + 1);
            if (nw && n && w) take(cx - 1, cy - 1);
            if (se && s && e) take(cx + 1, cy + 1);
            if (ne && n && e) take(cx + 1, cy - 1);
        }
    }
    // Only cells that were queued can carry labels from this search, so walking the queue restores
    // the grid without scanning all of it. This has to follow BuildPath, which still needs the
    // labels.
    for (int32_t k : queue)
        if (cells[k] > 0)
            cells[k] = 0;
    return found;
}

// Walks from the goal to the start, each time to a neighbour whose label is one lower, then
// reverses the path. With a goal labelled 4 the walk visits 3, 2 and 1, giving two cell centres
// between the two end points, four points in all.
void CGrid::BuildPath(CPath* path, int32_t sx, int32_t sy, int32_t gx, int32_t gy, int32_t goal, int32_t start, bool diagonal)
{
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    // The ends use the exact positions asked for; only the cells between them use their centres.
    path->AddPoint(static_cast<float>(gx), static_cast<float>(gy), 100);
    int32_t x = goal / vcells, y = goal % vcells;
    // Straight steps come first, so they win over a diagonal with the same label, and a search
    // without diagonals simply stops after the first four.
    const int32_t steps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    int32_t at = goal;
    while (at != start) {
        const int32_t v = cells[at];
        bool moved = false;
        for (int32_t i = 0; i < (diagonal ? 8 : 4); ++i) {
            int32_t nx = x + steps[i][0], ny = y + steps[i][1];
            if (nx < 0 || nx >= hcells || ny < 0 || ny >= vcells || cells[static_cast<size_t>(nx) * vcells + ny] != v - 1)
                continue;
            x = nx;
            y = ny;
            at = x * vcells + y;
            moved = true;
            break;
        }
        if (!moved)
            break;  // cannot happen after a successful search; never loop
        // The start cell's centre is left out because the exact start position is added after the
        // loop.
        if (at != start)
            path->AddPoint(static_cast<float>(left + x * cellWidth + cellWidth / 2),
                           static_cast<float>(top + y * cellHeight + cellHeight / 2), 100);
    }
    path->AddPoint(static_cast<float>(sx), static_cast<float>(sy), 100);
    path->Reverse();
}

void CGrid::Draw() const
{
    for (int32_t x = 0; x < hcells; ++x)
        for (int32_t y = 0; y < vcells; ++y) {
            int colour = cells[static_cast<size_t>(x) * vcells + y] == -1 ? 0x0000FF : 0x008000;
            GR_Draw_RectangleColour(static_cast<float>(left + x * cellWidth), static_cast<float>(top + y * cellHeight),
                                    static_cast<float>(left + (x + 1) * cellWidth),
                                    static_cast<float>(top + (y + 1) * cellHeight), colour, colour, colour, colour, false);
        }
}

// ---- Registry -----------------------------------------------------------------------------

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
{
    // Later code divides by the cell sizes, so zero must be refused here.
    if (cellWidth < 1 || cellHeight < 1) {
        Error_Report("mp_grid_create() - the cell width and height must be 1 or more", false);
        return -1;
    }
    // Grids are bounded by their memory as the containers are.
    if (hcells < 1 || vcells < 1 || !CDS_Grid::SizeOk(hcells, vcells)) {
        Error_Report("mp_grid_create() - the grid must have between 1 and 67108864 cells", false);
        return -1;
    }
    auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellWidth, cellHeight);
    auto& grids = Grids();
    // The first null entry is reused, so a handle kept after its grid was destroyed can come to
    // name a newer grid.
    for (size_t i = 0; i < grids.size(); ++i)
        if (grids[i] == nullptr) {
            grids[i] = std::move(grid);
            return static_cast<int32_t>(i);
        }
    grids.push_back(std::move(grid));
    return static_cast<int32_t>(grids.size() - 1);
}

CGrid* MPGrid_Get(int32_t index)
{
    auto& grids = Grids();
    return index >= 0 && index < static_cast<int32_t>(grids.size()) ? grids[index].get() : nullptr;
}

void MPGrid_Destroy(int32_t index)
{
    // Only the entry is emptied; erasing it from the vector would shift the handles of all later
    // grids.
    if (MPGrid_Get(index) != nullptr)
        Grids()[index].reset();
}

void MPGrid_FreeAll()
{
    Grids().clear();
    // Swapping with an empty vector gives the queue's memory back, where clear would keep its
    // capacity. The next search simply grows it again.
    std::vector<int32_t>().swap(SearchQueue());
}

bool MPGrid_ToDsGrid(int32_t grid, int32_t dsGrid)
{
    CGrid* g = MPGrid_Get(grid);
    CDS_Grid* d = g_DsGrids.Get(dsGrid);  // a missing one gets this function's own message
    if (g == nullptr || d == nullptr) {
        Error_Report("Invalid source or destination grid", false);
        return false;
    }
    // The sizes must match exactly; nothing is written on a mismatch.
    if (d->Width() != g->hcells || d->Height() != g->vcells) {
        Error_Report("Error, grid sizes do not match (mp_grid_to_ds_grid) ", false);
        return false;
    }
    for (int32_t y = 0; y < g->vcells; ++y)
        for (int32_t x = 0; x < g->hcells; ++x) {
            RValue v = RValue_Real(g->GetCell(x, y));
            d->SetCell(x, y, &v);
        }
    return true;
}

// ---- Steppers -----------------------------------------------------------------------------

PotentialSettings& MP_Settings()
{
    // One set of values serves every instance, so a change affects all later potential steps and
    // paths.
    static PotentialSettings settings;
    return settings;
}

void MP_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot)
{
    PotentialSettings& s = MP_Settings();
    s.maxRotation = maxRotation < 1 ? 1 : maxRotation;
    // The lower limit of 1 also keeps the angle loop in MP_PotentialStep moving; a step of 0 would
    // never end it.
    s.rotationStep = rotationStep < 1 ? 1 : rotationStep;
    s.ahead = ahead < 1 ? 1 : ahead;
    s.onSpot = onSpot;
}

// Returns degrees counted anticlockwise from the right, while y grows downwards, hence the change
// of sign: a target 10 right and 10 down gives an atan2 of 45 and a result of 315. A vertical line
// is settled first, and two equal points give 0.
float MP_PointDirection(float x1, float y1, float x2, float y2)
{
    float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0)
        return dy > 0 ? 270.0f : (dy < 0 ? 90.0f : 0.0f);
    float d = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi);
    return d <= 0 ? -d : 360.0f - d;
}

namespace {

bool IsFree(CInstance* inst, float px, float py, int32_t object, bool checkAll)
{
    // For one target, checkAll has no effect; it only chooses between the two tests used for
    // TARGET_ALL.
    if (object == TARGET_ALL)
        return checkAll ? Command_PlaceEmpty(inst, px, py) : Command_PlaceFree(inst, px, py);
    return Command_InstancePlace(inst, px, py, object) == nullptr;
}

double Distance(const CInstance* inst, float gx, float gy)
{
    double dx = static_cast<double>(gx) - inst->x, dy = static_cast<double>(gy) - inst->y;
    return std::sqrt(dx * dx + dy * dy);
}

// Moves and turns the instance towards a free target.
void MoveTo(CInstance* inst, float tx, float ty)
{
    inst->SetDirection(MP_PointDirection(inst->x, inst->y, tx, ty));
    inst->SetPosition(tx, ty);
}

// Tries one heading: it must be within the allowed turn, and both the look-ahead point and the
// landing point must be free. The instance is changed only when all of this holds.
bool TryStep(CInstance* inst, float a, float step, int32_t object, bool checkAll)
{
    const PotentialSettings& s = MP_Settings();
    // Both angles are brought into 0 to 360, negative ones included, and the shorter way round is
    // taken: 350 against 10 differs by 340, which becomes 20.
    double diff = std::fabs(std::fmod(std::fmod(static_cast<double>(a), 360.0) + 360.0, 360.0) -
                            std::fmod(std::fmod(static_cast<double>(inst->direction), 360.0) + 360.0, 360.0));
    if (diff > 180)
        diff = 360 - diff;
    if (diff > s.maxRotation)
        return false;
    float r = a * kPi / 180.0f;
    float c = std::cos(r), sn = std::sin(r);
    // The look-ahead point lies ahead times the step away: heading 90 with a step of 4 and ahead 3
    // tests 12 pixels above, then moves 4. The sine is subtracted because y grows downwards.
    if (!IsFree(inst, inst->x + c * s.ahead * step, inst->y - sn * s.ahead * step, object, checkAll))
        return false;
    float px = inst->x + c * step, py = inst->y - sn * step;
    if (!IsFree(inst, px, py, object, checkAll))
        return false;
    inst->SetDirection(a);
    inst->SetPosition(px, py);
    return true;
}

// A walk from or to a point that is no finite number never reaches it nor
// stops moving: the path planners refuse it.
bool FiniteWalk(const CInstance* inst, float gx, float gy)
{
    return std::isfinite(inst->x) && std::isfinite(inst->y) && std::isfinite(gx) && std::isfinite(gy);
}

// A step towards a point that is no finite number, or of a length that is
// no number, would put the instance at no number: the steppers refuse it.
bool FiniteStep(const CInstance* inst, float gx, float gy, float step)
{
    // An infinite step is let through: it exceeds any distance, so the steppers treat the goal as
    // within reach.
    return FiniteWalk(inst, gx, gy) && !std::isnan(step);
}

// The path planners find their route by moving the real instance step by step, so its position and
// direction are kept here and put back before they return.
struct Saved {
    float x, y, direction;
    explicit Saved(const CInstance* i) : x(i->x), y(i->y), direction(i->direction) {}
    void Restore(CInstance* i) const
    {
        i->SetPosition(x, y);
        i->SetDirection(direction);
    }
};

}  // namespace

// The result tells whether the goal lies within this step, not whether the instance moved: with
// the goal occupied it stays where it is and the result is still true.
bool MP_LinearStep(CInstance* inst, float gx, float gy, float step, int32_t object, bool checkAll)
{
    if (!FiniteStep(inst, gx, gy, step))
        return false;
    if (inst->x == gx && inst->y == gy)
        return true;
    double dist = Distance(inst, gx, gy);
    bool reached = step >= dist;
    float tx = gx, ty = gy;
    if (!reached) {
        // Moves the fraction step / dist of the way: from (0, 0) to (30, 40) with a step of 10 the
        // distance is 50 and the target is (6, 8).
        tx = static_cast<float>(inst->x + (gx - inst->x) * step / dist);
        ty = static_cast<float>(inst->y + (gy - inst->y) * step / dist);
    }
    if (IsFree(inst, tx, ty, object, checkAll))
        MoveTo(inst, tx, ty);
    return reached;
}

bool MP_LinearPath(CInstance* inst, CPath* path, float gx, float gy, float step, int32_t object, bool checkAll)
{
    // Writing the test as !(step > 0) refuses a NaN step along with zero and negative ones.
    if (path == nullptr || !(step > 0) || !FiniteWalk(inst, gx, gy))
        return false;
    Saved saved(inst);
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    bool done = false;
    for (;;) {
        float px = inst->x, py = inst->y;
        // Added before the step, so the path begins at the instance's own position and records
        // each place it moves on from.
        path->AddPoint(px, py, 100);
        if (MP_LinearStep(inst, gx, gy, step, object, checkAll)) {
            path->AddPoint(gx, gy, 100);
            done = true;
            break;
        }
        // No movement means the way is blocked, or the step is too small to change the
        // coordinates. Repeating it would give the same result for ever, so the walk ends with
        // false; the path keeps the points gathered so far.
        if (inst->x == px && inst->y == py)
            break;
    }
    saved.Restore(inst);
    return done;
}

bool MP_PotentialStep(CInstance* inst, float gx, float gy, float step, int32_t object, bool checkAll)
{
    if (!FiniteStep(inst, gx, gy, step))
        return false;
    if (inst->x == gx && inst->y == gy)
        return true;
    // Within one step the turn limit is not applied and the goal is taken directly. As in
    // MP_LinearStep, an occupied goal still returns true without a move.
    if (step >= Distance(inst, gx, gy)) {
        if (IsFree(inst, gx, gy, object, checkAll))
            MoveTo(inst, gx, gy);
        return true;
    }
    const PotentialSettings& s = MP_Settings();
    float g = MP_PointDirection(inst->x, inst->y, gx, gy);
    // Headings spread out from the goal's direction, first to one side and then the other, and the
    // first that TryStep accepts is used. Heading 0 with the goal at 90, a rotation step of 10 and
    // a maximum of 30, the tries 90, 80, 100, 70 and so on fail until 90 - 60 = 30.
    for (float m = 0; m < 180; m += s.rotationStep) {
        if (TryStep(inst, g - m, step, object, checkAll) || TryStep(inst, g + m, step, object, checkAll))
            return false;
    }
    // With no heading open, turning in place brings other headings within the turn limit for the
    // next call. Without onSpot the instance keeps its direction.
    if (s.onSpot)
        inst->SetDirection(inst->direction + s.maxRotation);
    return false;
}

bool MP_PotentialPath(CInstance* inst, CPath* path, float gx, float gy, float step, float factor, int32_t object, bool checkAll)
{
    // Without a finite length limit an unreachable goal is walked for ever.
    if (path == nullptr || factor < 1 || !(step > 0) || !std::isfinite(factor) || !FiniteWalk(inst, gx, gy))
        return false;
    Saved saved(inst);
    path->Clear();
    path->SetKind(0);
    path->SetClosed(false);
    path->AddPoint(inst->x, inst->y, 100);
    // The longest route accepted: a goal 100 away with a factor of 4 gives up once the path is
    // longer than 400.
    const double limit = Distance(inst, gx, gy) * factor;
    bool done = false;
    float lastLength = path->GetLength();
    int32_t still = 0;
    for (;;) {
        if (MP_PotentialStep(inst, gx, gy, step, object, checkAll)) {
            path->AddPoint(gx, gy, 100);
            done = true;
            break;
        }
        path->AddPoint(inst->x, inst->y, 100);
        float length = path->GetLength();
        if (length > limit)
            break;
        // Steps that only turn on the spot add no length. A hundred of them in a row are
        // tolerated, since turning may open a way; one more ends the search, which the length
        // limit alone would never do for an instance that is boxed in.
        still = length == lastLength ? still + 1 : 0;
        lastLength = length;
        if (still > 100)
            break;
    }
    // Runs for success and failure alike, so only the path shows the result. After a failure it
    // still holds the points walked.
    saved.Restore(inst);
    return done;
}
