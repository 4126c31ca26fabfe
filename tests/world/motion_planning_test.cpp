// Motion planning: grid paths against a Python breadth-first search with and
// without diagonals, the stated grid cases, bad grids, and the linear and
// potential steps against values worked out independently.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "motion_test_support.h"
#include "world/collision_queries.h"
#include "world/motion_planning.h"
#include "world/path.h"

namespace {

using motiontest::MotionWorld;

// Checks grid searches, grid setup and the stepping functions. Random grids are first generated as
// text and solved in one run of a Python script; the same grids are then built and searched here,
// and each path is compared by length and walked step by step. The remaining tests use small cases
// with values worked out by hand. Paths, grids and the potential settings live outside the
// fixture, so set-up and tear-down empty the first two, and the test that changes the settings
// puts its values back.
std::vector<int> RunGridOracle(const std::string& cases)
{
    std::istringstream in(motiontest::RunOracleScript("grid_oracle.py", cases));
    std::vector<int> out;
    // Reading stops at the end of the output, so a script that did not run gives an empty vector,
    // which the caller notices by its size.
    for (int v; in >> v;)
        out.push_back(v);
    return out;
}

class Grids : public MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        // Both tables are emptied beforehand too, since one test relies on the first grid getting
        // id 0.
        Path_FreeAll();
        MPGrid_FreeAll();
        path = Path_Get(Path_Add());
    }
    void TearDown() override
    {
        MPGrid_FreeAll();
        Path_FreeAll();
        MotionWorld::TearDown();
    }
    CPath* path = nullptr;
};

TEST_F(Grids, PathsAreAsShortAsABreadthFirstSearchFindsAndTakeOnlyLegalSteps)
{
    constexpr int32_t kCell = 8;
    std::mt19937 rng(42);
    struct Case {
        int32_t w, h, sx, sy, gx, gy;
        bool diag;
        std::string cells;
    };
    std::vector<Case> cases;
    std::ostringstream lines;
    // Sides run from 3 to 16 cells and 15 to 44 percent of the cells are blocked; odd cases allow
    // diagonals, so each mode gets 120.
    for (int k = 0; k < 240; ++k) {
        Case c;
        c.w = 3 + static_cast<int32_t>(rng() % 14);
        c.h = 3 + static_cast<int32_t>(rng() % 14);
        c.diag = k % 2 == 1;
        int density = 15 + static_cast<int>(rng() % 30);
        for (int32_t i = 0; i < c.w * c.h; ++i)
            c.cells.push_back(static_cast<int>(rng() % 100) < density ? '#' : '.');
        // Start and goal are drawn without looking at the cells, so either may be blocked and both
        // may be the same cell.
        c.sx = static_cast<int32_t>(rng() % c.w);
        c.sy = static_cast<int32_t>(rng() % c.h);
        c.gx = static_cast<int32_t>(rng() % c.w);
        c.gy = static_cast<int32_t>(rng() % c.h);
        cases.push_back(c);
        lines << c.w << " " << c.h << " " << c.diag << " " << c.sx << " " << c.sy << " " << c.gx << " " << c.gy << " "
              << c.cells << "\n";
    }
    std::vector<int> expected = RunGridOracle(lines.str());
    ASSERT_EQ(expected.size(), cases.size()) << "python3 did not run";
    int found = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        int32_t id = MPGrid_Create(0, 0, c.w, c.h, kCell, kCell);
        CGrid* g = MPGrid_Get(id);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                if (c.cells[y * c.w + x] == '#')
                    g->SetCell(x, y, -1);
        path->Clear();
        path->AddPoint(-1, -1, 100);  // a failed search leaves this point
        // The points lie off-centre in their 8-pixel cells, so the checks below can tell whether
        // the path keeps the exact start and goal instead of cell centres.
        const int32_t sx = c.sx * kCell + 3, sy = c.sy * kCell + 5, gx = c.gx * kCell + 6, gy = c.gy * kCell + 1;
        bool ok = g->FindPath(path, sx, sy, gx, gy, c.diag);
        EXPECT_EQ(ok, expected[k] >= 0) << "case " << k;
        // The grid stores its cells column by column and the text row by row: with 5 by 3 cells, i
        // = 8 is column 3 of row 1 and sits at 3 * 3 + 1 = 10. The search must also leave no marks
        // behind, so each cell has to be -1 or 0 again.
        for (int32_t i = 0; i < c.w * c.h; ++i)
            EXPECT_EQ(g->cells[static_cast<size_t>(i % c.w) * c.h + i / c.w], c.cells[i] == '#' ? -1 : 0) << "case " << k;
        if (!ok) {
            EXPECT_EQ(path->PointCount(), 1) << "case " << k;
        } else {
            ++found;
            // A path of n points makes n - 1 moves, except that a start and goal in one cell count
            // as no move whatever points the path has.
            const int32_t moves = (c.sx == c.gx && c.sy == c.gy) ? 0 : path->PointCount() - 1;
            EXPECT_EQ(moves, expected[k]) << "case " << k;
            EXPECT_EQ(path->GetPoint(0).x, sx);
            EXPECT_EQ(path->GetPoint(path->PointCount() - 1).y, gy);
            // Every step between cells is to a free neighbour, diagonals only
            // with both cells beside them free.
            int32_t px = c.sx, py = c.sy;
            for (int32_t i = 1; i < path->PointCount(); ++i) {
                int32_t cx = static_cast<int32_t>(path->GetPoint(i).x) / kCell, cy = static_cast<int32_t>(path->GetPoint(i).y) / kCell;
                int32_t dx = cx - px, dy = cy - py;
                EXPECT_LE(std::abs(dx), 1);
                EXPECT_LE(std::abs(dy), 1);
                EXPECT_EQ(c.cells[cy * c.w + cx], '.');
                if (dx != 0 && dy != 0) {
                    EXPECT_TRUE(c.diag);
                    // These are the two cells that a diagonal step passes between; one blocked
                    // cell would mean cutting a corner.
                    EXPECT_EQ(c.cells[py * c.w + cx], '.');
                    EXPECT_EQ(c.cells[cy * c.w + px], '.');
                }
                px = cx;
                py = cy;
            }
        }
        MPGrid_Destroy(id);
    }
    // Keeps the test from passing with hardly any path found, when the step checks would have had
    // little to look at.
    EXPECT_GT(found, 60);
}

TEST_F(Grids, StatedCases)
{
    int32_t id = MPGrid_Create(0, 0, 3, 1, 32, 32);
    // The points are cell centres: 16, 48 and 80 for three cells of 32 pixels.
    ASSERT_TRUE(MPGrid_Get(id)->FindPath(path, 16, 16, 80, 16, false));
    ASSERT_EQ(path->PointCount(), 3);
    EXPECT_EQ(path->GetPoint(1).x, 48);
    EXPECT_EQ(path->GetPoint(2).x, 80);
    // Outside the grid: false, path kept.
    EXPECT_FALSE(MPGrid_Get(id)->FindPath(path, 16, 16, 200, 16, false));
    EXPECT_EQ(path->PointCount(), 3);
    // A rectangle 10 pixels left of the grid still touches column 0.
    MPGrid_Get(id)->SetRectangle(-10, 0, -5, 5, -1);
    // Cut toward zero, both -10 / 32 and -5 / 32 are 0; rounding down would give -1 and miss the
    // grid.
    EXPECT_EQ(MPGrid_Get(id)->GetCell(0, 0), -1);
    MPGrid_Get(id)->SetRectangle(-10, 0, -5, 5, 0);
    EXPECT_EQ(MPGrid_Get(id)->GetCell(0, 0), 0);
    // Column 5 is outside a grid of three, and a read there gives -1, the same as a blocked cell.
    EXPECT_EQ(MPGrid_Get(id)->GetCell(5, 0), -1);
    EXPECT_EQ(MPGrid_Get(99), nullptr);
}

TEST_F(Grids, BadSizesAreRefusedWithAnError)
{
    struct Case {
        int32_t h, v, cw, ch;
    } cases[] = {{3, 3, 0, 8}, {3, 3, 8, -1}, {-2, 3, 8, 8}, {3, 0, 8, 8}, {100000, 100000, 8, 8}, {8193, 8192, 1, 1},
                   {INT32_MAX, 2, 1, 1}};
    // 8193 * 8192 is 67117056, just above 2^26 = 67108864, and INT32_MAX * 2 no longer fits in 32
    // bits, so the product needs a wider type.
    for (const Case& c : cases) {
        // Emptied for each case, so an error from an earlier one cannot stand in for a missing
        // one.
        worldtest::FatalErrors().clear();
        EXPECT_EQ(MPGrid_Create(0, 0, c.h, c.v, c.cw, c.ch), -1);
        EXPECT_FALSE(worldtest::FatalErrors().empty()) << c.h << " " << c.cw;
    }
    // Bounded as the containers are (2^26 cells), not below.
    EXPECT_EQ(MPGrid_Create(0, 0, 4097, 4096, 1, 1), 0);
}

TEST_F(Grids, AddInstanceBlocksTheCellsUnderItsBox)
{
    DefineSprite(1, 20, 20);
    CInstance* i = Spawn(0, 10, 10, 1);
    int32_t id = MPGrid_Create(0, 0, 4, 4, 16, 16);
    MPGrid_Get(id)->AddInstance(i, false);
    EXPECT_EQ(MPGrid_Get(id)->GetCell(0, 0), -1);
    EXPECT_EQ(MPGrid_Get(id)->GetCell(1, 1), -1);
    // A box of 20 pixels placed at 10 ends before 32, where this cell begins.
    EXPECT_EQ(MPGrid_Get(id)->GetCell(2, 2), 0);
}

TEST_F(Grids, LinearAndPotentialStepsMatchWorkedValues)
{
    // Values from a float32 model: from (0, 0) towards (30, 40) with step 10.
    CInstance* i = Spawn(0, 0, 0);
    // The goal is 50 away, so a step of 10 covers a fifth of 30 and 40. The answer is false
    // because the goal is not reached yet.
    EXPECT_FALSE(MP_LinearStep(i, 30, 40, 10, TARGET_ALL, true));
    EXPECT_EQ(i->x, 6.0f);
    EXPECT_EQ(i->y, 8.0f);
    EXPECT_EQ(i->direction, 306.8699035644531f);
    // The goal within a step is reached, even when occupied.
    EXPECT_TRUE(MP_LinearStep(i, 9, 4, 10, TARGET_ALL, true));
    EXPECT_EQ(i->x, 9.0f);

    CInstance* p = Spawn(0, 0, 0);
    MP_PotentialSettings(30, 10, 3, true);
    // The goal lies at 306.87 degrees, 53.13 from the current direction 0 and beyond the allowed
    // turn of 30. Going on by 10 degrees at a time, 316.87 and 326.87 are still too far, and
    // 336.87 is 23.13 away and is taken.
    EXPECT_FALSE(MP_PotentialStep(p, 30, 40, 10, TARGET_ALL, true));
    EXPECT_EQ(p->direction, 336.8699035644531f);
    EXPECT_EQ(p->x, 9.196152687072754f);
    EXPECT_EQ(p->y, 3.9282023906707764f);

    MP_PotentialSettings(0.5f, 0, 2, false);
    // Both 0.5 and 0 are raised to 1; a rotation step of 0 would never get past the first
    // direction.
    EXPECT_EQ(MP_Settings().maxRotation, 1);
    EXPECT_EQ(MP_Settings().rotationStep, 1);
    EXPECT_EQ(MP_Settings().ahead, 2);
    EXPECT_FALSE(MP_Settings().onSpot);
    // The settings are shared, so the earlier values are put back for the potential path below.
    MP_PotentialSettings(30, 10, 3, true);

    // Room y grows downward while angles turn counter-clockwise, so a point below lies at 270 and
    // one up and to the right at 45.
    EXPECT_EQ(MP_PointDirection(0, 0, 0, 10), 270);
    EXPECT_EQ(MP_PointDirection(0, 0, 10, -10), 45);

    // Paths are filled and the instance put back.
    CInstance* q = Spawn(0, 0, 0);
    EXPECT_TRUE(MP_LinearPath(q, path, 25, 0, 10, TARGET_ALL, true));
    // The points are 0, 10, 20 and 25: the last step is shortened to end on the goal.
    EXPECT_EQ(path->PointCount(), 4);
    EXPECT_EQ(path->GetPoint(3).x, 25);
    EXPECT_EQ(q->x, 0);
    // A step of 0 would never come nearer to the goal, so it is refused.
    EXPECT_FALSE(MP_LinearPath(q, path, 25, 0, 0, TARGET_ALL, true));
    EXPECT_TRUE(MP_PotentialPath(q, path, 60, 0, 10, 2, TARGET_ALL, true));
    EXPECT_EQ(q->x, 0);
    EXPECT_EQ(path->GetPoint(path->PointCount() - 1).x, 60);
}

}  // namespace
