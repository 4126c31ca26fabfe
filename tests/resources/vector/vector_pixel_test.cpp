// Vector frames drawn on the OpenGL device and read back, against the numpy
// rasteriser of the same scene (vector_raster.py): fills with the integer
// colour formula, gradients, masks in the stencil, and the fringes of
// anti-aliasing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "command_output.h"
#include "graphics/display_modes.h"
#include "graphics/gl_fixture.h"
#include "graphics/render_state.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"
#include "resources/vector/vector_fixture.h"
#include "test_dirs.h"

namespace {

struct VectorDraw {
    int frame;
    float x, y;
};

class VectorPixels : public GLFixture {
protected:
    void TearDown() override
    {
        if (s_device != nullptr) {
            Display_SetVectorAA(false);
            Display_SetVectorAALevel(1.0);
            sprite.Clear();
        }
        GLFixture::TearDown();
    }

    void Load(const char* fixture)
    {
        std::vector<uint8_t> bytes = VectorFixture_Bytes(fixture);
        ASSERT_TRUE(sprite.LoadVectorData(bytes.data(), bytes.size(), 0, 0));
        sprite.kind = SPRITE_VECTOR;
    }

    void Draw(const std::vector<VectorDraw>& draws)
    {
        for (const VectorDraw& d : draws)
            sprite.DrawExt(d.frame, d.x, d.y, 1.0f, 1.0f, 0.0f, 0xFFFFFF, 1.0f);
    }

    static std::vector<uint32_t> Reference(const std::vector<VectorDraw>& draws)
    {
        std::string in = ::testing::TempDir() + "kinet_vector_draws_" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        std::ofstream script(in);
        for (const VectorDraw& d : draws)
            script << d.frame << " " << d.x << " " << d.y << "\n";
        script.close();
        std::string text = CommandOutput("/usr/bin/python3 " + TestSourceDir() +
                                         "/tests/resources/vector/vector_raster.py " + std::to_string(kWidth) + " " +
                                         std::to_string(kHeight) + " < " + in + " 2>&1");
        std::vector<uint32_t> out;
        std::istringstream words(text);
        std::string w;
        while (words >> w)
            out.push_back(static_cast<uint32_t>(std::strtoul(w.c_str(), nullptr, 16)));
        EXPECT_EQ(out.size(), static_cast<size_t>(kWidth * kHeight)) << text.substr(0, 500);
        return out;
    }

    // Pixels differing from the reference by more than `tolerance` in any
    // colour channel (the first few are reported).
    int Mismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance)
    {
        int bad = 0;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
            for (int shift = 0; shift < 24; shift += 8) {
                int a = (got[i] >> shift) & 255, b = (want[i] >> shift) & 255;
                if (std::abs(a - b) > tolerance) {
                    if (bad++ < 4)
                        ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << " got " << std::hex
                                      << got[i] << " want " << want[i];
                    break;
                }
            }
        }
        return bad;
    }

    CSprite sprite;
};

}  // namespace

TEST_F(VectorPixels, FramesMatchTheRasteriser)
{
    Load("scene_v6");
    struct Case {
        const char* name;
        std::vector<VectorDraw> draws;
        int tolerance;
    };
    const Case cases[] = {
        {"colour transform", {{0, 10.25f, 10.25f}}, 0},
        {"gradient, alpha and multipliers", {{1, 4.25f, 6.25f}}, 1},
        {"nested masks", {{2, 20.25f, 12.25f}}, 1},
        {"bitmap fill", {{3, 30.25f, 20.25f}}, 1},
        {"frame -1 is the last", {{-1, 30.25f, 20.25f}}, 1},
        {"frame 4 is frame 0", {{4, 30.25f, 30.25f}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestartFrame();
        Draw(c.draws);
        std::vector<uint32_t> got = Pixels();
        std::vector<uint32_t> want = Reference(c.draws);
        EXPECT_EQ(Mismatches(got, want, c.tolerance), 0);
    }
    RestartFrame();
    Draw({{0, 10.25f, 10.25f}});
    EXPECT_EQ(Pixels()[15 * kWidth + 15], 0xFF01FF01u);
}

namespace {

// A green 20 px square behind `masks` nested masks of the same square.
std::unique_ptr<VectorData> DeepMasks(int masks)
{
    auto data = std::make_unique<VectorData>();
    VectorItem& item = data->items.emplace_back();
    item.type = VECTOR_ITEM_SHAPE;
    VectorShapeGroup& g = item.groups.emplace_back();
    g.fills.push_back(std::make_unique<VectorFill>());
    g.fills[0]->kind = VECTOR_FILL_SOLID;
    g.fills[0]->colour = 0xFF00FF00u;
    VectorMesh& m = g.meshes.emplace_back();
    m.fillIndex = 0;
    m.vertices = {{0, 0}, {400, 0}, {400, 400}, {0, 400}};
    m.fillTriangles = {0, 1, 2, 0, 2, 3};
    VectorFrame& f = data->timeline.frames.emplace_back();
    const float six[6] = {1, 0, 0, 0, 1, 0};
    for (int i = 0; i <= masks; ++i) {
        VectorObject& o = f.objects.emplace_back();
        o.shapeFlag = 1;
        o.depth = i + 1;
        o.clipDepth = i < masks ? 100000 : 0;
        o.transform = VectorMatrix_FromSix(six);
    }
    return data;
}

}  // namespace

TEST_F(VectorPixels, MasksLeaveTheStencilAsFound)
{
    Load("scene_v6");
    Draw({{2, 20.25f, 12.25f}, {2, 50.25f, 20.25f}});
    // More nested masks than the 8-bit stencil counts: those past 255 are
    // left out, the artwork still shows where they all cover.
    CSprite deep;
    deep.vector = DeepMasks(300);
    deep.kind = SPRITE_VECTOR;
    deep.frameCount = 1;
    deep.cullRadius = 40;
    deep.Draw(0, 70.25f, 40.25f);
    std::vector<uint32_t> drawn = Pixels();
    // Green and alpha 255 under white are 254 by the integer colour
    // formula: 254 at 254/255 over black shows 253.
    EXPECT_EQ(drawn[50 * kWidth + 80] & 0xFFFFFFu, 0x00FD00u);
    EXPECT_EQ(drawn[50 * kWidth + 92], 0xFF000000u);
    // Anything the frames left in the stencil would hide this white cover.
    RenderStateCache::SetRenderState(RS_STENCILENABLE, 1);
    RenderStateCache::SetRenderState(RS_STENCILFUNC, 3);
    RenderStateCache::SetRenderState(RS_STENCILREF, 0);
    const Matrix& none = *Render_GetMatrices();
    (void)none;
    auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR, 6));
    ASSERT_NE(v, nullptr);
    const float q[6][2] = {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, 0}, {kWidth, kHeight}, {0, kHeight}};
    for (int i = 0; i < 6; ++i)
        v[i] = {q[i][0], q[i][1], 0.0f, 0xFFFFFFFFu};
    std::vector<uint32_t> got = Pixels();
    RenderStateCache::SetRenderState(RS_STENCILENABLE, 0);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], 0xFFFFFFFFu) << i % kWidth << "," << i / kWidth;
}

TEST_F(VectorPixels, FringesFadeOutwardFromVersionFive)
{
    // With anti-aliasing on, a version 6 square grows a fringe about one
    // pixel wide whose alpha falls outward; version 4 has no edges to grow.
    Display_SetVectorAA(true);
    Display_SetVectorAALevel(2.0);
    EXPECT_FLOAT_EQ(Display_GetVectorAALevel(), 1.0f);
    Load("scene_v4");
    Draw({{0, 10.25f, 10.25f}});
    EXPECT_EQ(Mismatches(Pixels(), Reference({{0, 10.25f, 10.25f}}), 0), 0);

    RestartFrame();
    Display_SetVectorAALevel(4.0);
    Display_SetVectorAALevel(1.0);
    Load("scene_v6");
    Draw({{0, 10.25f, 10.25f}});
    std::vector<uint32_t> got = Pixels();
    auto green = [&](int x, int y) { return static_cast<int>((got[y * kWidth + x] >> 8) & 255); };
    // Row 20 crosses the right edge at x = 30.25: inside full, the next
    // pixel partly covered by the fringe, two pixels out nothing.
    EXPECT_EQ(green(29, 20), 255);
    EXPECT_GT(green(30, 20), 0);
    EXPECT_LT(green(30, 20), 255);
    EXPECT_EQ(green(32, 20), 0);
    // Tolerance: the fringe ends within 1.5 px of the edge.
    EXPECT_EQ(green(20, 32), 0);
    EXPECT_EQ(green(8, 20), 0);
}
