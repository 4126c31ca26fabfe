// Precise collisions of scaled and rotated instances against a numpy
// oracle (mask_oracle.py), plus the mask-building rules of
// sprite_collision_mask and the package's packed masks.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "resources/sprite.h"

namespace {

// Held as floats so the same values can be printed for the oracle and given to the sprite. x and y
// are whole numbers in these tests, because they pass through a cast to int on the way to
// SpritePlacement.
struct Placement {
    float x, y, xs, ys, angle;
};

// A sprite whose frame is `mask` (1 opaque, 0 transparent), keeping alpha.
void MakeSprite(CSprite* s, int w, int h, int ox, int oy, const std::vector<int>& mask)
{
    // Both pixel values share one grey, so opaque and transparent pixels differ in alpha alone.
    std::vector<uint32_t> px(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        px[i] = mask[i] ? 0xFF808080u : 0x00808080u;
    // An ASSERT in a helper returns from the helper alone: the calling test goes on with the
    // failure recorded.
    ASSERT_TRUE(s->LoadFromImage(px.data(), w, h, 1, true, true, false, ox, oy, true));
    ASSERT_TRUE(s->masksBuilt);
}

// About two pixels in three are solid, stored row by row. std::mt19937 produces the same sequence
// on every platform, so a seed names one fixed mask.
std::vector<int> RandomMask(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int> m(static_cast<size_t>(w) * h);
    for (int& b : m)
        b = (rng() % 3) != 0;
    return m;
}

// Gives one unbroken word of digits, row after row (108 for a 12 x 9 frame), so the mask is a
// single field of its "sprite" line.
std::string MaskText(const std::vector<int>& m)
{
    std::string s;
    for (int b : m)
        s += b ? '1' : '0';
    return s;
}

// Room box of a placement that holds every pixel the frame can cover.
BitmapRect Around(const Placement& p, int w, int h)
{
    // The frame's diagonal bounds the distance from an origin inside the frame to its pixels, and
    // fabs keeps mirrored scales positive. For 12 x 9 at scales 2 and 1.5 the diagonal is 15, so r
    // is 30 + 2 = 32 and a placement at (40, 30) gets the box 8, -2, 72, 62.
    int r = static_cast<int>(std::ceil(std::hypot(w, h) * std::max(std::fabs(p.xs), std::fabs(p.ys)))) + 2;
    return {static_cast<int>(p.x) - r, static_cast<int>(p.y) - r, static_cast<int>(p.x) + r, static_cast<int>(p.y) + r};
}

std::vector<std::string> RunOracle(const std::string& cases)
{
    // One file per test: the cases run in parallel processes.
    std::string path = ::testing::TempDir() + "kinet_mask_cases_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(path) << cases;
    std::string cmd = std::string("/usr/bin/python3 ") + TestSourceDir() + "/tests/resources/mask_oracle.py " + path + " 2>&1";
    std::string text = CommandOutput(cmd);
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Covers no transform, uneven scale, rotation, both together, a mirrored x scale and a negative
// angle.
const Placement kPlacements[] = {
    {40, 30, 1, 1, 0}, {40.0f, 30.0f, 2, 1.5f, 0}, {41, 29, 1, 1, 30}, {40, 30, 2.5f, 0.75f, 135},
    {37, 33, -1.5f, 2, 250}, {40, 30, 0.5f, 3, -60},
};

TEST(SpriteCollision, PointTestsAgreeWithOracle)
{
    CSprite s;
    std::vector<int> mask = RandomMask(12, 9, 7);
    MakeSprite(&s, 12, 9, 5, 3, mask);
    std::ostringstream cases;
    cases << "sprite a 12 9 5 3 " << MaskText(mask) << "\n";
    for (const Placement& p : kPlacements) {
        BitmapRect r = Around(p, 12, 9);
        cases << "point a " << p.x << " " << p.y << " " << p.xs << " " << p.ys << " " << p.angle << " " << r.left << " "
              << r.top << " " << r.right << " " << r.bottom << "\n";
    }
    std::vector<std::string> want = RunOracle(cases.str());
    ASSERT_EQ(want.size(), std::size(kPlacements)) << (want.empty() ? "" : want[0]);
    for (size_t k = 0; k < std::size(kPlacements); ++k) {
        const Placement& p = kPlacements[k];
        SpritePlacement at;
        at.x = static_cast<int>(p.x);
        at.y = static_cast<int>(p.y);
        at.xscale = p.xs;
        at.yscale = p.ys;
        at.angle = p.angle;
        BitmapRect r = Around(p, 12, 9);
        // `i` walks the oracle's line in step with the pixel loops: row by row, with both box
        // edges included. Changing the loop order or bounds would pair pixels with the wrong
        // characters.
        size_t i = 0, solid = 0, mismatches = 0;
        for (int py = r.top; py <= r.bottom; ++py)
            for (int px = r.left; px <= r.right; ++px, ++i) {
                ASSERT_LT(i, want[k].size());
                char o = want[k][i];
                bool got = s.CollisionPoint(at, px, py);
                solid += got;
                // Pixels the oracle marks '?' are not compared. The counter comes last in the
                // condition, so it counts real mismatches and stops the messages after three per
                // placement.
                if (o != '?' && got != (o == '1') && mismatches++ < 3)
                    ADD_FAILURE() << "placement " << k << " pixel " << px << "," << py;
            }
        // Guards against a pass in which the sprite reports nothing solid anywhere.
        EXPECT_GT(solid, 0u) << "placement " << k;
    }
}

TEST(SpriteCollision, SpriteAgainstSpriteAgreesWithOracle)
{
    CSprite a, b;
    std::vector<int> ma = RandomMask(12, 9, 11), mb = RandomMask(7, 10, 12);
    MakeSprite(&a, 12, 9, 5, 3, ma);
    MakeSprite(&b, 7, 10, 2, 6, mb);
    std::ostringstream cases;
    cases << "sprite a 12 9 5 3 " << MaskText(ma) << "\nsprite b 7 10 2 6 " << MaskText(mb) << "\n";
    struct Pair {
        Placement pa, pb;
    };
    std::vector<Pair> pairs;
    std::mt19937 rng(3);
    for (int k = 0; k < 60; ++k) {
        // Steps through lo up to just below hi in thousandths of the range: a draw of 500 makes
        // f(0.5, 2.5) 1.5. The braces of the initialisers below fix the order of the draws from
        // left to right, so the pairs are the same with every compiler.
        auto f = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 1000) / 1000.0f; };
        Placement pa{40, 30, f(0.5f, 2.5f), f(0.5f, 2.5f), std::floor(f(0, 360))};
        Placement pb{std::floor(f(25, 55)), std::floor(f(15, 45)), f(0.5f, 2), f(0.5f, 2), std::floor(f(0, 360))};
        // Fifteen of the 60 pairs stay unscaled and unrotated, so the plain case is compared as
        // well.
        if (k % 4 == 0)
            pa.xs = pa.ys = pb.xs = pb.ys = 1, pa.angle = pb.angle = 0;
        pairs.push_back({pa, pb});
        // The same boxes go to the oracle here and into the SpritePlacements below; both sides
        // must judge the same areas.
        BitmapRect ra = Around(pa, 12, 9), rb = Around(pb, 7, 10);
        cases << "pair a b " << pa.x << " " << pa.y << " " << pa.xs << " " << pa.ys << " " << pa.angle << " " << ra.left
              << " " << ra.top << " " << ra.right << " " << ra.bottom << " " << pb.x << " " << pb.y << " " << pb.xs << " "
              << pb.ys << " " << pb.angle << " " << rb.left << " " << rb.top << " " << rb.right << " " << rb.bottom << "\n";
    }
    std::vector<std::string> want = RunOracle(cases.str());
    ASSERT_EQ(want.size(), pairs.size()) << (want.empty() ? "" : want[0]);
    int hits = 0, misses = 0;
    for (size_t k = 0; k < pairs.size(); ++k) {
        const Pair& p = pairs[k];
        SpritePlacement A{0, Around(p.pa, 12, 9), int(p.pa.x), int(p.pa.y), p.pa.xs, p.pa.ys, p.pa.angle};
        SpritePlacement B{0, Around(p.pb, 7, 10), int(p.pb.x), int(p.pb.y), p.pb.xs, p.pb.ys, p.pb.angle};
        bool got = a.CollisionSprite(A, &b, B);
        if (want[k] == "?")
            continue;
        EXPECT_EQ(got, want[k] == "1") << "pair " << k;
        (got ? hits : misses)++;
    }
    // Undecided pairs were skipped and count for neither total. Both floors make sure that a
    // constant answer could not pass.
    EXPECT_GT(hits, 5);
    EXPECT_GT(misses, 5);
}

TEST(SpriteCollision, ShapeMasksAndTolerance)
{
    CSprite s;
    std::vector<uint32_t> px(3 * 4 * 4);
    // The strip is 12 wide, a multiple of 4, so i % 4 is the column within a 4 x 4 frame: column 0
    // has alpha 1, column 1 alpha 200, columns 2 and 3 alpha 255.
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (i % 4 == 0) ? 0x01FFFFFFu : (i % 4 == 1 ? 0xC8FFFFFFu : 0xFFFFFFFFu);
    ASSERT_TRUE(s.LoadFromImage(px.data(), 12, 4, 3, true, true, false, 0, 0, true));
    ASSERT_EQ(s.frameCount, 3);
    // Rectangle, shared: every frame holds the box.
    s.SetCollisionMask(false, 2, {0, 0, 3, 3}, 1, 0);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(std::count(s.MaskFor(f)->bytes.begin(), s.MaskFor(f)->bytes.end(), 1), 16);
    // Ellipse of a 4 x 4 box: (3, 1) outside, (2, 2) inside.
    s.SetCollisionMask(true, 2, {0, 0, 3, 3}, 2, 0);
    // Masks hold one byte per pixel at row * width + column, so (3, 1) is byte 7 and (2, 2) is
    // byte 10.
    EXPECT_EQ(s.MaskFor(0)->bytes[1 * 4 + 3], 0);
    EXPECT_EQ(s.MaskFor(0)->bytes[2 * 4 + 2], 1);
    // The tolerance is compared with the alpha bits in place: any value
    // below 0x01000000 admits every alpha above 0; 0xC8000000 keeps only
    // alpha above 200.
    s.SetCollisionMask(true, 0, {}, 0, 200);
    EXPECT_EQ(s.MaskFor(0)->bytes[0], 1);  // alpha 1
    EXPECT_EQ(s.MaskFor(0)->bytes[1], 1);  // alpha 200
    EXPECT_EQ(s.MaskFor(0)->bytes[2], 1);  // alpha 255
    // Alpha 200 in place is 0xC8000000, which equals this tolerance and does not exceed it, so
    // column 1 drops out along with column 0.
    s.SetCollisionMask(true, 0, {}, 0, 0xC8000000u);
    EXPECT_EQ(s.MaskFor(0)->bytes[0], 0);
    EXPECT_EQ(s.MaskFor(0)->bytes[1], 0);
    EXPECT_EQ(s.MaskFor(0)->bytes[2], 1);
}

TEST(SpriteCollision, RectangleLineAndEllipseTests)
{
    CSprite s;
    std::vector<int> mask(10 * 10, 0);
    mask[5 * 10 + 5] = 1;  // one solid pixel at frame (5, 5)
    MakeSprite(&s, 10, 10, 0, 0, mask);
    // With origin 0, 0 and no scaling the solid pixel lands on room pixel (105, 105), which the
    // shapes below touch or just miss.
    SpritePlacement at{0, {100, 100, 109, 109}, 100, 100, 1, 1, 0};
    EXPECT_TRUE(s.CollisionRectangle(at, {105, 105, 120, 120}));
    // Starts one column to the right of the solid pixel; the rectangle above has its inclusive
    // corner exactly on it.
    EXPECT_FALSE(s.CollisionRectangle(at, {106, 100, 120, 120}));
    EXPECT_TRUE(s.CollisionLine(at, 100, 100, 109, 109));
    // Runs one pixel below the diagonal, through (104, 105) and (105, 106), and so passes the
    // solid pixel by.
    EXPECT_FALSE(s.CollisionLine(at, 100, 101, 109, 110));
    EXPECT_TRUE(s.CollisionLine(at, 105, 90, 105, 120));
    EXPECT_TRUE(s.CollisionEllipse(at, {103, 103, 107, 107}));
    EXPECT_FALSE(s.CollisionEllipse(at, {105, 105, 111, 111}));  // in the box, outside the ellipse
    EXPECT_FALSE(s.CollisionPoint(at, 110, 105));  // one right of the frame
}

}  // namespace
