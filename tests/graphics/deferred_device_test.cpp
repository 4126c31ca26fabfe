// The deferring device makes its real device only at the first call that
// needs one, hands it the held textures and state, and then draws exactly
// what a device made at start-up draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/deferred_render_device.h"
#include "graphics/render_state.h"
#include "platform/opengl/gl_device.h"
#include "recording_device.h"

namespace {

// Makers over a recording device that count their calls.
struct DeferMakerLog {
    // Static members let the free maker function and the captureless lambdas below share one
    // record. The values outlive a test, so DeferRecorderMaker has to reset them before each use.
    static inline int makes = 0;
    static inline int told = 0;
    static inline bool fail = false;
    // Borrowed, not owned: the release callback deletes this device, so a test may read it only
    // before that callback has run.
    static inline RecordingDevice* last = nullptr;
    static inline std::string error;
};

IRenderDevice* DeferMakeRecorder(int width, int height, std::string* error)
{
    // Counted before the failure check, so a failed attempt shows up in the total as well.
    ++DeferMakerLog::makes;
    if (DeferMakerLog::fail) {
        *error = "no display here";
        return nullptr;
    }
    // The requested size is stored on the recorder so that a test can see which size the device
    // was made with.
    auto* d = new RecordingDevice();
    d->width = width;
    d->height = height;
    DeferMakerLog::last = d;
    return d;
}

// Resets the shared log and returns callbacks that write to it. Call it once per deferring device,
// before the device is used: a second call while the first is in use would wipe its counts and its
// `last` pointer.
DeferredDeviceMaker DeferRecorderMaker(bool fail)
{
    DeferMakerLog::makes = DeferMakerLog::told = 0;
    DeferMakerLog::fail = fail;
    DeferMakerLog::last = nullptr;
    DeferMakerLog::error.clear();
    DeferredDeviceMaker m;
    m.make = DeferMakeRecorder;
    // Deletes through the type that DeferMakeRecorder allocated, so the cast holds only for
    // devices from that function.
    m.release = [](IRenderDevice* d) { delete static_cast<RecordingDevice*>(d); };
    // Counted apart from `makes`, so tests can check that the outcome is reported once for each
    // attempt, whether it gave a device or an error.
    m.made = [](IRenderDevice*, const std::string& error) {
        ++DeferMakerLog::told;
        DeferMakerLog::error = error;
    };
    // With true here, the false that SupportsPrograms gives in the failure test cannot simply be
    // this flag passed on.
    m.programs = true;
    return m;
}

TEST(DeferredDevice, OnlyDrawingClearingReadingBackAndDeviceResourcesMakeTheDevice)
{
    // Captured by reference in the draw and vertex buffer cases. The draw passes a count of 0, so
    // even an empty draw is expected to make the device.
    const float vertices[8] = {};
    struct Case {
        const char* name;
        std::function<void(IRenderDevice&)> call;
        bool makes;
    };
    const Case cases[] = {
        {"render state", [](IRenderDevice& d) { d.ApplyRenderState(RS_ALPHABLENDENABLE, 0); }, false},
        {"sampler, transform, viewport, lights",
         [](IRenderDevice& d) {
             Matrix m;
             Matrix_Identity(&m);
             d.ApplySamplerState(1, 2, 1);
             d.SetTransform(1, m);
             d.SetViewport(0, 0, 8, 8);
             d.SetAmbient(0xFF102030u);
             d.EnableLight(2, true);
             d.SetTextureBlending(false);
             d.SetPresentInterval(1);
         },
         false},
        {"frame and present",
         [](IRenderDevice& d) {
             d.BeginScene();
             d.EndScene();
             EXPECT_TRUE(d.Present());
         },
         false},
        {"texture made, written, read, copied, bound and freed",
         [](IRenderDevice& d) {
             uint32_t px[4] = {1, 2, 3, 4}, out[4] = {};
             DeviceTexture* t = d.CreateTexture(2, 2, nullptr);
             ASSERT_NE(t, nullptr);
             EXPECT_TRUE(d.WriteTexture(t, 0, 0, 2, 2, px));
             // Copies the left column, 1 wide and 2 high, over the right one. Rows {1, 2} and {3,
             // 4} become {1, 1} and {3, 3}, which the read below expects, all without a real
             // device.
             EXPECT_TRUE(d.CopyTexture(t, 1, 0, t, 0, 0, 1, 2));
             EXPECT_TRUE(d.ReadTexture(t, 0, 0, 2, 2, out));
             EXPECT_EQ(std::vector<uint32_t>(out, out + 4), (std::vector<uint32_t>{1, 1, 3, 3}));
             int w = 0, h = 0;
             d.GetTextureSize(t, &w, &h);
             // Packs both sides into one number: 2 * 10 + 2 = 22.
             EXPECT_EQ(w * 10 + h, 22);
             d.SetTexture(0, t);
             d.FreeTexture(t);
         },
         false},
        {"back buffer as target", [](IRenderDevice& d) { EXPECT_TRUE(d.SetRenderTarget(0, nullptr)); }, false},
        {"resize", [](IRenderDevice& d) { EXPECT_TRUE(d.Reset(32, 16, false)); }, false},
        {"draw", [&](IRenderDevice& d) { d.Draw(PRIM_TRIANGLELIST, VF_POS_COLOUR, vertices, 0); }, true},
        {"clear", [](IRenderDevice& d) { d.Clear(0, 1.0f, 0, 7); }, true},
        {"back-buffer read", [](IRenderDevice& d) { uint32_t p; d.ReadPixels(0, 0, 1, 1, &p); }, true},
        {"texture as target", [](IRenderDevice& d) { d.SetRenderTarget(0, d.CreateTexture(2, 2, nullptr)); }, true},
        {"target slots", [](IRenderDevice& d) { d.RenderTargetSlots(); }, true},
        {"largest texture side", [](IRenderDevice& d) { d.MaxTextureSide(); }, true},
        {"vertex layout", [](IRenderDevice& d) { d.CreateVertexLayout(nullptr, 0, 16); }, true},
        {"vertex buffer", [&](IRenderDevice& d) { d.CreateVertexBuffer(vertices, sizeof vertices); }, true},
    };
    for (const Case& c : cases) {
        // Each case gets a new deferring device and a cleared log, so a device made by one case
        // cannot count for the next.
        IRenderDevice* d = DeferredDevice_Create(64, 48, DeferRecorderMaker(false));
        c.call(*d);
        EXPECT_EQ(DeferMakerLog::makes, c.makes ? 1 : 0) << c.name;
        EXPECT_EQ(DeferMakerLog::told, DeferMakerLog::makes) << c.name;
        // DeferredDevice_Real must stay null until a call has needed the device, which checks the
        // same fact from the device's side rather than the maker's.
        EXPECT_EQ(DeferredDevice_Real(d) != nullptr, c.makes) << c.name;
        DeferredDevice_Destroy(d);
    }
}

TEST(DeferredDevice, HeldStateAndSizeReachTheDeviceBeforeItsFirstDraw)
{
    IRenderDevice* d = DeferredDevice_Create(64, 48, DeferRecorderMaker(false));
    Matrix m;
    Matrix_Identity(&m);
    // Makes the matrix differ from identity, so a transform that was never handed on would fail
    // the check on this element.
    m.m[3][0] = 5.0f;
    d->ApplyRenderState(RS_SRCBLEND, 2);
    // Overwrites the value 2 set just above. The log must then hold one entry for this state, with
    // 5, and not both writes.
    d->ApplyRenderState(RS_SRCBLEND, 5);
    d->ApplyRenderState(RS_CULLMODE, 1);
    d->ApplySamplerState(2, 1, 1);
    d->SetTransform(2, m);
    d->SetViewport(1, 2, 30, 20);
    // Comes before any real device exists, so it only changes the held size: the device must later
    // be made at 40 x 30, not at the 64 x 48 given at creation.
    ASSERT_TRUE(d->Reset(40, 30, false));
    int w = 0, h = 0;
    d->GetBackBufferSize(&w, &h);
    EXPECT_EQ(w * 100 + h, 4030);
    const VertexPosColour v[3] = {};
    // The first call here that needs a device. Everything set above has to reach the recorder
    // before this draw does.
    d->Draw(PRIM_TRIANGLELIST, VF_POS_COLOUR, v, 3);
    RecordingDevice* r = DeferMakerLog::last;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width * 100 + r->height, 4030);
    // Only the last value of each state is handed on, before the draw.
    EXPECT_EQ(r->stateLog, (std::vector<std::pair<int, uint32_t>>{{RS_SRCBLEND, 5}, {RS_CULLMODE, 1}}));
    // The recorder's key is the first argument times 4 plus the second: ApplySamplerState(2, 1, 1)
    // gives key 9 with value 1.
    EXPECT_EQ(r->samplerLog, (std::vector<std::pair<int, uint32_t>>{{2 * 4 + 1, 1}}));
    EXPECT_EQ(r->transforms[2].m[3][0], 5.0f);
    EXPECT_EQ(std::vector<int>(r->viewport, r->viewport + 4), (std::vector<int>{1, 2, 30, 20}));
    ASSERT_EQ(r->draws.size(), 1u);
    // The recorder keeps the states in force at each draw, so this proves the blend factor arrived
    // before the draw and not just at some point.
    EXPECT_EQ(r->draws[0].states.at(RS_SRCBLEND), 5u);
    // From then on calls go straight through.
    d->ApplyRenderState(RS_ZENABLE, 1);
    EXPECT_EQ(r->stateLog.back(), (std::pair<int, uint32_t>{RS_ZENABLE, 1}));
    DeferredDevice_Destroy(d);
}

TEST(DeferredDevice, WithoutADeviceItSaysWhyOnceAndGoesOnAsTheNullDevice)
{
    IRenderDevice* d = DeferredDevice_Create(64, 48, DeferRecorderMaker(true));
    uint32_t px[4] = {7, 7, 7, 7};
    // Succeeds because nothing has asked for a real device yet, so the maker's failure is still
    // unknown and the texture is merely held.
    DeviceTexture* t = d->CreateTexture(2, 2, px);
    ASSERT_NE(t, nullptr);
    // Triggers the one attempt, which fails. From here on reads return false and new textures are
    // null.
    d->Clear(0, 1.0f, 0, 7);
    EXPECT_FALSE(d->ReadPixels(0, 0, 1, 1, px));
    EXPECT_FALSE(d->ReadTexture(t, 0, 0, 1, 1, px));
    EXPECT_EQ(d->CreateTexture(2, 2, nullptr), nullptr);
    EXPECT_FALSE(d->SupportsPrograms());
    // Start at -1 so that a call that left them alone would give -2 instead of the expected 0.
    int w = -1, h = -1;
    d->GetBackBufferSize(&w, &h);
    EXPECT_EQ(w + h, 0);
    // The reads after the clear must not try again: one failed attempt settles it for the life of
    // the device.
    EXPECT_EQ(DeferMakerLog::makes, 1);
    EXPECT_EQ(DeferMakerLog::told, 1);
    EXPECT_EQ(DeferMakerLog::error, "no display here");
    // A texture handed out before the failure must still be accepted for freeing afterwards.
    d->FreeTexture(t);
    DeferredDevice_Destroy(d);
}

// One drawing through a device: a texture made, partly written and copied
// onto itself, blend (not the defaults), sampler and transform state, then a textured quad
// with half-transparent vertices over a cleared back buffer, and reads.
std::vector<uint32_t> DeferDrawScene(IRenderDevice& d, int size)
{
    // Alpha goes by column (0x00, 0x40, 0x80, 0xC0) and the colour grows with the index, so all
    // texels differ. Texel 5 is 0x40000000 + 0x0050A0F0 + 0x3F = 0x4050A12F.
    std::vector<uint32_t> texels(16);
    for (int i = 0; i < 16; ++i)
        texels[i] = 0x40000000u * static_cast<uint32_t>(i % 4) + 0x00102030u * static_cast<uint32_t>(i) + 0x3Fu;
    DeviceTexture* t = d.CreateTexture(4, 4, texels.data());
    const uint32_t patch[2] = {0xFFFF0000u, 0x8000FF00u};
    d.WriteTexture(t, 1, 2, 2, 1, patch);
    // Source and target squares do not overlap. The target covers (2, 2), which the patch has just
    // written, so swapping the write and the copy would change the result.
    d.CopyTexture(t, 2, 2, t, 0, 0, 2, 2);
    d.ApplyRenderState(RS_ALPHABLENDENABLE, 1);
    d.ApplyRenderState(RS_ALPHATESTENABLE, 0);
    d.ApplyRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d.ApplyRenderState(RS_DESTBLEND, BLEND_INVSRCCOLOR);
    d.ApplySamplerState(0, 0, 1);
    d.ApplySamplerState(0, 1, 1);
    Matrix ortho;
    Matrix_Identity(&ortho);
    // Maps pixels to clip space with the origin at the top left: x from 0 to size becomes -1 to 1,
    // and y from 0 to size becomes 1 to -1.
    ortho.m[0][0] = 2.0f / size;
    ortho.m[1][1] = -2.0f / size;
    ortho.m[3][0] = -1.0f;
    ortho.m[3][1] = 1.0f;
    d.SetTransform(1, ortho);
    d.SetViewport(0, 0, size, size);
    d.SetTexture(0, t);
    // The first 16 entries hold the texture and the rest the back buffer, row after row. The
    // caller relies on this split.
    std::vector<uint32_t> out(16 + size * size);
    // Must stay ahead of the clear: on a deferring device this reads the held copy, as no real
    // device exists yet.
    d.ReadTexture(t, 0, 0, 4, 4, out.data());
    d.Clear(0xFF204060u, 1.0f, 0, 7);
    const float s = static_cast<float>(size);
    const VertexPosColourUV quad[4] = {{0, 0, 0, 0xC0FFFFFFu, 0, 0}, {s, 0, 0, 0x80FF8040u, 1, 0},
                                       {0, s, 0, 0xFF40FF80u, 0, 1}, {s, s, 0, 0x40FFFFFFu, 1, 1}};
    d.Draw(PRIM_TRIANGLESTRIP, VF_POS_COLOUR_UV, quad, 4);
    EXPECT_TRUE(d.ReadPixels(0, 0, size, size, out.data() + 16));
    d.FreeTexture(t);
    return out;
}

TEST(DeferredDevice, DrawsTheSamePixelsAsADeviceMadeAtStartUp)
{
    constexpr int kSize = 16;
    IRenderDevice* eager = GLDevice_CreateOffscreen(kSize, kSize);
    if (eager == nullptr)
        GTEST_SKIP() << "no OpenGL context";
    std::vector<uint32_t> want = DeferDrawScene(*eager, kSize);
    // Destroyed before the deferring device is created, so the two real devices never exist at the
    // same time.
    GLDevice_Destroy(eager);
    DeferredDeviceMaker m;
    m.make = [](int w, int h, std::string*) { return GLDevice_CreateOffscreen(w, h); };
    m.release = GLDevice_Destroy;
    IRenderDevice* lazy = DeferredDevice_Create(kSize, kSize, m);
    std::vector<uint32_t> got = DeferDrawScene(*lazy, kSize);
    // Guards the comparison: the pixels must have come from a real device made along the way.
    EXPECT_NE(DeferredDevice_Real(lazy), nullptr);
    DeferredDevice_Destroy(lazy);
    // Fatal on a mismatch, because the loop below indexes both vectors by the size of one.
    ASSERT_EQ(got.size(), want.size());
    // the texture as held and read back before the device existed
    EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.begin() + 16), std::vector<uint32_t>(want.begin(), want.begin() + 16));
    int differ = 0, drawn = 0;
    for (size_t i = 16; i < got.size(); ++i) {
        differ += got[i] != want[i];
        // Counts pixels that are no longer the clear colour. Without it, two devices that both
        // drew nothing would compare as equal; more than 128 of the 256 must have changed.
        drawn += want[i] != 0xFF204060u;
    }
    EXPECT_EQ(differ, 0);
    // the quad really blended texels over the clear colour
    EXPECT_GT(drawn, kSize * kSize / 2);
}

}  // namespace
