// Particle drawing on the recording device: shape vertices, the walk's end
// rules, blending, batching, and the depths the room merges systems at.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/graphics_fixture.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"

namespace {

// Hands out a distinct 64 x 64 handle per texture so shape textures exist.
class ShapeDevice : public RecordingDevice {
public:
    // Tests clear this to make each later CreateTexture call fail with null.
    bool makeTextures = true;
    DeviceTexture* CreateTexture(int w, int h, const uint32_t*) override
    {
        if (!makeTextures)
            return nullptr;
        // The handle is just the size packed into a pointer, so 64 x 64 gives 0x400040. It is
        // non-null but points at nothing, so it must not be dereferenced.
        return reinterpret_cast<DeviceTexture*>(static_cast<uintptr_t>(w) << 16 | static_cast<uintptr_t>(h));
    }
};

class ParticleDraw : public ::testing::Test {
protected:
    // Stays alive through TearDown, which detaches it from the graphics layer before the fixture
    // is destroyed.
    ShapeDevice device;
    void SetUp() override
    {
        // The device has to be in place before Particle_CreateTextures below, because the shape
        // textures come from its CreateTexture.
        GR_SetDevice(&device);
        GR_3D_Reset();
        RenderStateCache::Reset();
        GR_ResetDrawState();
        GR_RememberViewport(0, 0, 640, 480);
        FlushBatch();
        GR_Display().frameDepth = 1;
        Particle_Init();
        Particle_CreateTextures();
        // Whatever the setup itself drew is dropped, so a test counts only its own draws.
        device.draws.clear();
    }
    void TearDown() override
    {
        // Particle data goes and pending vertices are flushed while the device is still set;
        // unsetting it comes last.
        Particle_Free();
        FlushBatch();
        ResetBatchesForFrame();
        GR_Display().frameDepth = 0;
        GR_SetDevice(nullptr);
    }
    // A system holding one particle of a new shape type; returns the type.
    int32_t OneParticle(int32_t system, float x, float y, int32_t shape)
    {
        // A new type per call lets a test reshape, blend or destroy one particle's type without
        // touching the others.
        int32_t t = ParticleType_Create();
        ParticleType_Shape(t, shape);
        ParticleSystem_CreateParticles(system, x, y, t, 1);
        return t;
    }
    std::vector<VertexPosColourUV> Drawn()
    {
        // Vertices wait in the batch until a flush, so without this the last quads would be
        // missing. The recorded draws are joined in order, six vertices per quad, and are not
        // cleared, so a second call returns them again.
        FlushBatch();
        std::vector<VertexPosColourUV> all;
        for (size_t d = 0; d < device.draws.size(); ++d) {
            const auto* v = device.Vertices<VertexPosColourUV>(d);
            all.insert(all.end(), v, v + device.draws[d].count);
        }
        return all;
    }
};

TEST_F(ParticleDraw, ShapeQuadIsPlacedAtTheTruncatedCentreWithItsColourAndCorners)
{
    int32_t s = ParticleSystem_Create();
    ParticleSystem_Position(s, 5.9f, -0.5f);
    int32_t t = OneParticle(s, 10.7f, 20.2f, 2);
    ParticleType_Scale(t, 2, 0.5f);
    CParticle& p = ParticleSystem_Get(s)->particles[0];
    // The vertex colour has red and blue swapped against this value: 0x112233 becomes 0x332211.
    // Alpha 0.5 * 255 = 127.5 is cut to 127, which is the 0x7F in the top byte.
    p.colour = 0x112233;
    p.alpha = 0.5f;
    ParticleSystem_Draw(s);
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // Centre (16, 19): 10.7 + 5.9 and 20.2 - 0.5 truncated; half sizes 64 and 16.
    const float expected[6][4] = {{-48, 3, 0, 0}, {80, 3, 1, 0}, {80, 35, 1, 1}, {80, 35, 1, 1}, {-48, 35, 0, 1}, {-48, 3, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].colour, 0x7F332211u) << i;
    }
}

TEST_F(ParticleDraw, RotationTurnsTheCornersAboutTheCentreAndTinyAnglesAreIgnored)
{
    // An ignored 0.009 degrees would move the corner by about 32 * 0.000157 = 0.005, which is more
    // than the 0.001 tolerance below, so the test can tell ignored from applied.
    struct Case {
        float angle;
        bool rotated;
    } cases[] = {{0.009f, false}, {-0.009f, false}, {30, true}, {-90, true}};
    for (const Case& c : cases) {
        // Starts each case with no systems or types left from the one before.
        Particle_Init();
        Particle_CreateTextures();
        device.draws.clear();
        int32_t s = ParticleSystem_Create();
        OneParticle(s, 100, 100, 2);
        ParticleSystem_Get(s)->particles[0].orientation = c.angle;
        ParticleSystem_Draw(s);
        std::vector<VertexPosColourUV> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        double a = c.rotated ? c.angle * M_PI / 180 : 0;
        // Top-left corner offset (-32, -32) turned counter-clockwise on screen.
        double x = 100 + -32 * std::cos(a) + -32 * std::sin(a), y = 100 - -32 * std::sin(a) + -32 * std::cos(a);
        // At 30 degrees the corner goes to about (56.29, 88.29); at -90 it goes to (132, 68),
        // where the top-right corner was.
        EXPECT_NEAR(v[0].x, x, 1e-3) << c.angle;
        EXPECT_NEAR(v[0].y, y, 1e-3) << c.angle;
    }
}

TEST_F(ParticleDraw, WalkEndsAtALifelessParticleOrABadShapeAndSkipsDestroyedTypes)
{
    // Only the second of three particles varies. 18 vertices mean three quads, 6 mean the walk
    // stopped after the first, and 12 mean it passed over the second and still reached the third.
    struct Case {
        const char* name;
        int32_t secondShape;
        int32_t secondLife;
        bool destroySecondType;
        size_t vertices;
    } cases[] = {
        {"all drawn", 1, 10, false, 18},
        {"shape 14 ends the walk", 14, 10, false, 6},
        {"shape -1 ends the walk", -1, 10, false, 6},
        {"life 0 ends the walk", 1, 0, false, 6},
        {"destroyed type is skipped", 1, 10, true, 12},
    };
    for (const Case& c : cases) {
        Particle_Init();
        Particle_CreateTextures();
        device.draws.clear();
        int32_t s = ParticleSystem_Create();
        OneParticle(s, 10, 10, 2);
        int32_t second = OneParticle(s, 20, 20, c.secondShape);
        OneParticle(s, 30, 30, 3);
        // Index 1 is the second particle, as particles are stored in the order they were created.
        ParticleSystem_Get(s)->particles[1].life = c.secondLife;
        if (c.destroySecondType)
            ParticleType_Destroy(second);
        ParticleSystem_Draw(s);
        EXPECT_EQ(Drawn().size(), c.vertices) << c.name;
    }
}

TEST_F(ParticleDraw, NewestFirstReversesTheWalk)
{
    int32_t s = ParticleSystem_Create();
    OneParticle(s, 10, 10, 2);
    OneParticle(s, 100, 10, 2);
    ParticleSystem_DrawOrder(s, false);
    ParticleSystem_Draw(s);
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // Vertex 0 is the top-left corner of the first quad drawn and vertex 6 that of the second, so
    // the later particle at x 100 must come first.
    EXPECT_EQ(v[0].x, 100 - 32);
    EXPECT_EQ(v[6].x, 10 - 32);
}

TEST_F(ParticleDraw, ConsecutiveShapeParticlesShareABatchAndAdditiveOnesSwitchBlending)
{
    int32_t s = ParticleSystem_Create();
    for (int i = 0; i < 3; ++i)
        OneParticle(s, 10.0f * i, 0, 2);
    int32_t additive = OneParticle(s, 50, 0, 2);
    ParticleType_Blend(additive, true);
    OneParticle(s, 60, 0, 2);
    // Mode 0 is flushed through to the device so that its destination blend can be read as the
    // value to compare with.
    GR_State_SetBlendMode(0);
    FlushBatch();
    uint32_t normalDest = device.states[RS_DESTBLEND];
    device.draws.clear();
    ParticleSystem_Draw(s);
    FlushBatch();
    // Three normal quads, one additive and one normal give draws of 18, 6 and 6 vertices, since a
    // blend change has to break the batch.
    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].count, 18);
    EXPECT_EQ(device.draws[0].states[RS_DESTBLEND], normalDest);
    EXPECT_NE(device.draws[1].states[RS_DESTBLEND], normalDest);
    EXPECT_EQ(device.draws[2].states[RS_DESTBLEND], normalDest);
    // A system ending on an additive particle still leaves normal blending.
    ParticleSystem_ClearParticles(s);
    ParticleSystem_CreateParticles(s, 0, 0, additive, 1);
    // Starting from another mode means the normal blending found at the end was set by the draw
    // and is not simply left over.
    GR_State_SetBlendMode(1);
    ParticleSystem_Draw(s);
    FlushBatch();
    EXPECT_EQ(device.states[RS_DESTBLEND], normalDest);
}

TEST_F(ParticleDraw, MissingShapeTexturesDrawNothingAndTheWalkGoesOn)
{
    // The textures made in SetUp must go first; the new ones are then refused by the device.
    Particle_FreeTextures();
    device.makeTextures = false;
    Particle_CreateTextures();
    int32_t s = ParticleSystem_Create();
    OneParticle(s, 10, 10, 2);
    OneParticle(s, 20, 20, 5);
    ParticleSystem_Draw(s);
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleDraw, DepthsForTheRoomMerge)
{
    EXPECT_EQ(ParticleSystem_MaxDepth(), PARTICLE_NO_DEPTH);
    int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create(), c = ParticleSystem_Create(), hidden = ParticleSystem_Create();
    // The hidden system has the greatest depth, so a maximum of 10 shows that systems without
    // automatic drawing are not counted.
    ParticleSystem_Depth(a, 10);
    ParticleSystem_Depth(b, 10);
    ParticleSystem_Depth(c, -5);
    ParticleSystem_Depth(hidden, 50);
    ParticleSystem_AutomaticDraw(hidden, false);
    EXPECT_EQ(ParticleSystem_MaxDepth(), 10);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(10), -5);
    EXPECT_EQ(ParticleSystem_NextDepthBelow(-5), PARTICLE_NO_DEPTH);
    // Two systems at one depth are drawn by one call, in id order.
    OneParticle(b, 200, 0, 2);
    // Filled after b although its id is lower, so the order checked below cannot come from the
    // order of filling.
    OneParticle(a, 100, 0, 2);
    OneParticle(hidden, 300, 0, 2);
    // A depth 0.005 away from 10 still selects both systems.
    ParticleSystem_DrawAtDepth(10.005f);
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].x, 100 - 32);
    EXPECT_EQ(v[6].x, 200 - 32);
}

}  // namespace
