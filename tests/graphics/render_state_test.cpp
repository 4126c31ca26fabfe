// Render-state cache: dirty tracking, the value maps, save and restore,
// fog, and the state setters.
#include <cstring>

#include "graphics_fixture.h"

namespace {

using RenderStateTest = RecordingFixture;

// Render states are held as uint32_t, so a float state such as RS_FOGSTART comes back as its bit
// pattern; memcpy reads it without breaking the aliasing rules.
float FloatOf(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST_F(RenderStateTest, ResetSendsEveryRenderStateOnce)
{
    RenderStateCache::Reset();
    // Reset only marks the states as unsent and this flush sends them: indices 0 to 32 less the
    // four skipped ones make 29.
    FlushBatch();
    // Indices 0, 14, 19 and 22 are never sent.
    EXPECT_EQ(device.stateLog.size(), 29u);
    device.stateLog.clear();
    // The first flush cleared the marks, so a second one with no change between must send nothing.
    FlushBatch();
    EXPECT_TRUE(device.stateLog.empty());
}

TEST_F(RenderStateTest, BlendModes)
{
    struct Case {
        int mode;
        // Modes outside 0 to 3 fall back to the pair of mode 0, checked from both sides with 7 and
        // -1.
        uint32_t src, dst;
    } cases[] = {
        {0, BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {1, BLEND_SRCALPHA, BLEND_ONE},
        {2, BLEND_SRCALPHA, BLEND_INVSRCCOLOR}, {3, BLEND_ZERO, BLEND_INVSRCCOLOR},
        {7, BLEND_SRCALPHA, BLEND_INVSRCALPHA}, {-1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
    };
    for (const Case& c : cases) {
        GR_State_SetBlendMode(c.mode);
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), c.src) << c.mode;
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), c.dst) << c.mode;
    }
}

TEST_F(RenderStateTest, ValueMaps)
{
    // In-range values map to themselves, and the rest take a default: blend 0 and 18 give 1,
    // compare 0 gives 8, fog mode 9 gives 3, stencil op 9 gives 1.
    EXPECT_EQ(RenderState_MapBlend(0), 1u);
    EXPECT_EQ(RenderState_MapBlend(11), 11u);
    EXPECT_EQ(RenderState_MapBlend(18), 1u);
    EXPECT_EQ(RenderState_MapCompare(0), 8u);
    EXPECT_EQ(RenderState_MapCompare(7), 7u);
    EXPECT_EQ(RenderState_MapFogMode(2), 2u);
    EXPECT_EQ(RenderState_MapFogMode(9), 3u);
    EXPECT_EQ(RenderState_MapStencilOp(1), 1u);
    EXPECT_EQ(RenderState_MapStencilOp(8), 8u);
    EXPECT_EQ(RenderState_MapStencilOp(9), 1u);
}

TEST_F(RenderStateTest, SaveAndRestoreBringBackRequests)
{
    GR_State_SetBlendMode(1);
    GR_State_SetInterpolation(false);
    RenderStateCache::Save();
    GR_State_SetBlendMode(3);
    GR_State_SetInterpolation(true);
    GR_State_SetAlphaTest(true);
    RenderStateCache::Restore();
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), BLEND_ONE);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), BLEND_SRCALPHA);
    // Alpha test was not touched before Save, so Restore must also undo a state first changed
    // afterwards.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHATESTENABLE), 0u);
    // Interpolation off is stored as 1, and the setter without a stage reaches stage 3 too.
    EXPECT_EQ(RenderStateCache::GetSamplerState(3, 1), 1u);
}

TEST_F(RenderStateTest, SamplerSettersPerStage)
{
    // Stages run from 0 to 7, so 9 must be ignored and not clamped onto stage 7.
    GR_State_SetInterpolationExt(9, false);
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, 0), 0u);
    GR_State_SetInterpolationExt(2, false);
    EXPECT_EQ(RenderStateCache::GetSamplerState(2, 0), 1u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(2, 1), 1u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(1, 0), 0u);
    // Repeat on is stored as 0 and off as 1, in sampler states 2 and 3; the Ext form then changes
    // stage 5 alone.
    GR_State_SetRepeat(true);
    EXPECT_TRUE(GR_State_GetRepeat());
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, 2), 0u);
    GR_State_SetRepeatExt(5, false);
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, 3), 1u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(8, 0), 0u);
}

TEST_F(RenderStateTest, ApplyAllSendsEverySamplerOfEveryStage)
{
    // Sends what is still pending first, so the log counts ApplyAll alone: 8 stages times 4
    // sampler states, changed or not.
    FlushBatch();
    device.samplerLog.clear();
    RenderStateCache::ApplyAll();
    EXPECT_EQ(device.samplerLog.size(), 32u);
}

TEST_F(RenderStateTest, FogInOrthographicViewIsSentAsDepth)
{
    GR_SetViewProjection(0, 0, 640, 480, 0);
    GR_State_SetFog(true, 0x0000FF, 100, 1000);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGTABLEMODE), 3u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGCOLOR), 0xFFFF0000u);
    // Distances become depth over a range of 1 to 32000: (100 - 1) / (32000 - 1) is about 0.0031,
    // and the end, 999 / 31999, about 0.0312.
    EXPECT_FLOAT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGSTART)), float(99.0 / 31999.0));
    EXPECT_FLOAT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGEND)), float(999.0 / 31999.0));
}

TEST_F(RenderStateTest, FogSupportDecidesTheMode)
{
    device.fog = 2;
    GR_State_SetFog(true, 0, 0, 10);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGVERTEXMODE), 3u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_RANGEFOGENABLE), 1u);
    device.fog = 0;
    GR_State_SetFog(true, 0, 0, 10);
    // Without fog support the request itself is dropped, so the getter reports off as well.
    EXPECT_FALSE(GR_State_GetFog().on);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 0u);
}

TEST_F(RenderStateTest, SimpleSetters)
{
    GR_State_SetColourWrite(true, false, true, false);
    // The first and third flags land in bits 0 and 2: 1 + 4 = 5.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_COLORWRITEENABLE), 5u);
    GR_State_SetCulling(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_CULLMODE), 2u);
    GR_State_SetShading(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SHADEMODE), 1u);
    GR_State_SetAlphaRef(200);
    EXPECT_EQ(GR_State_GetAlphaRef(), 200u);
    GR_State_SetHiddenSurface(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZENABLE), 0u);  // not in 3D mode
    // Entering 3D mode applies the hidden-surface request made earlier, with no second setter
    // call.
    GR_3D_SetEnabled(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(99), 0u);
}

TEST_F(RenderStateTest, AlphaTestNeedsADevice)
{
    GR_SetDevice(nullptr);
    GR_State_SetAlphaTest(true);
    EXPECT_FALSE(GR_State_GetAlphaTest());
    GR_SetDevice(&device);
}

TEST_F(RenderStateTest, SnapshotWritesStatesOneToThirtyTwo)
{
    uint32_t out[32];
    EXPECT_EQ(RenderStateCache::WriteTo(out), 32);
    // State 0 is left out, so state n sits at out[n - 1].
    EXPECT_EQ(out[RS_FILLMODE - 1], 3u);
    EXPECT_EQ(out[RS_STENCILWRITEMASK - 1], 0xFFFFFFFFu);
}

TEST(ColourToARGB, AlphaTruncatedAndClamped)
{
    EXPECT_EQ(Colour_ToARGB(0x112233, 1.0f), 0xFF332211u);
    // The top byte of the input colour is ignored, red and blue swap places, and 0.5 * 255 = 127.5
    // is cut to 0x7F.
    EXPECT_EQ(Colour_ToARGB(0xFF112233, 0.5f), 0x7F332211u);
    EXPECT_EQ(Colour_ToARGB(0, -1.0f), 0u);
    EXPECT_EQ(Colour_ToARGB(0, 3.0f), 0xFF000000u);
}

}  // namespace
