// Graphics start-up, frame cycle, resets and clears over the device.
#include "graphics/display.h"

#include "base/game_header.h"
#include "core/clock.h"
#include "graphics/batch.h"
#include "graphics/debug_overlay.h"
#include "graphics/d3d/d3d_model.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics/white_texture.h"
#include "graphics/display_modes.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/render_targets.h"
#include "graphics/surfaces.h"
#include "graphics/transforms.h"

namespace {

DisplayState& s_display = GR_Display();
const DisplayPlatform& s_platform = GR_GetDisplayPlatform();
// The device start-up made (and shut-down releases); null while the device
// in use came from elsewhere.
IRenderDevice* s_made = nullptr;

int ScreenWidth()
{
    // Without a platform query the width is 1 << 14, or 16384, so the clamp in GR_SetScreenSize
    // leaves ordinary sizes alone.
    return s_platform.screenWidth != nullptr ? s_platform.screenWidth() : 1 << 14;
}

int ScreenHeight()
{
    return s_platform.screenHeight != nullptr ? s_platform.screenHeight() : 1 << 14;
}

// Graphics has started: a device is installed (the null device stands in
// before start-up and after shut-down, and the frame cycle then does nothing).
bool Started()
{
    return !Render_IsNullDevice();
}

void ReadClientSize()
{
    s_platform.getClientSize(&s_display.clientWidth, &s_display.clientHeight);
}

}  // namespace

bool GR_D3D_Init(void* window, int width, int height, uint32_t flags)
{
    ReadClientSize();
    // Each axis takes the smaller of the requested and the client size on its own: 800 x 600 asked
    // for in a 640 x 700 client area gives 640 x 600.
    s_display.drawWidth = width < s_display.clientWidth ? width : s_display.clientWidth;
    s_display.drawHeight = height < s_display.clientHeight ? height : s_display.clientHeight;
    int bits = s_platform.colourDepth();
    // Checked before a device is made, so a refusal here leaves nothing to release.
    if (bits != 16 && bits != 32) {
        s_platform.messageBox("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change this in your display properties and run again.");
        return false;
    }
    s_display.vsync = (flags & 2) != 0;
    s_display.startInterpolation = (flags & HEADER_INTERPOLATION) != 0;
    s_display.keepAspect = (flags & 16) != 0;
    s_display.fullscreen = (flags & 1) != 0;
    // A device that is already installed is kept. s_made is not touched then, so GR_Shutdown does
    // not release a device that start-up did not make.
    if (Render_IsNullDevice()) {
        int w = s_display.drawWidth, h = s_display.drawHeight;
        // Full screen covers the desktop, so the device gets the desktop size while the draw size
        // stays as computed above.
        if (s_display.fullscreen) {
            w = ScreenWidth();
            h = ScreenHeight();
        }
        s_made = s_platform.createDevice(window, w, h, flags);
        GR_SetDevice(s_made);
        if (s_made == nullptr) {
            s_platform.messageBox("Failed to create Direct3D Device. Please check that your drivers are up-to-date. Alternatively try switching your computer to a lower resolution to reduce graphics memory requirements.");
            return false;
        }
    }
    // "-intel" sets manualClears before start-up; "-vanillaGFX" turns the
    // adapter check off.
    Render_CheckManualClear(s_platform.adapterDescription(),
                         s_display.manualClears, s_display.adapterDetectionOff);
    // Read back from the device, since one that was already installed need not match the size
    // asked for here.
    Render_Device().GetBackBufferSize(&s_display.backWidth, &s_display.backHeight);
    Render_Device().SetPresentInterval(s_display.vsync || s_display.alternateSync ? 1 : 0);
    // -1 means that no size change is waiting; Render_ResetDevice and Render_ApplyWindowSize both
    // test for it.
    s_display.pendingWidth = s_display.pendingHeight = -1;
    GR_State_SetInterpolation(s_display.startInterpolation);
    Matrix identity;
    Matrix_Identity(&identity);
    Render_SetMatrix(MATRIX_WORLD, identity);
    RenderStateCache::Reset();
    GR_State_Restore();
    Render_Clear(0, 1.0f, 0, 7);
    FlushBatch();
    GR_SetViewport(0, 0, s_display.backWidth, s_display.backHeight);
    GR_SetViewProjection(0, 0, static_cast<float>(s_display.backWidth), static_cast<float>(s_display.backHeight), 0);
    s_display.frameDepth = 0;
    return true;
}

bool GR_BeginFrame()
{
    // The overlay times every frame, drawn or not; a marker taken before
    // the frame began (the frame-pacing wait) has opened it already.
    if (s_display.frameDepth == 0 && !DebugOverlay_InFrame())
        DebugOverlay_BeginFrame();
    if (!Started())
        return false;
    // frameDepth is 0 between frames and 1 inside one. A second call within an open frame succeeds
    // without starting another scene, so one GR_EndFrame closes it.
    if (s_display.frameDepth != 0)
        return true;
    // Done while frameDepth is still 0 and before BeginScene, so that no scene is open across the
    // reset.
    if (Render_Device().NeedsReset())
        GR_ResetDevice();
    Render_ResetRenderTargets();
    Render_Device().BeginScene();
    // Read again for each new frame, so a window the user has resized is noticed without an event.
    ReadClientSize();
    Batch_ResetFrameBatchCount();
    s_display.frameDepth = 1;
    return true;
}

bool GR_EndFrame(bool present)
{
    if (!Started()) {
        DebugOverlay_EndFrame();
        return false;
    }
    // Only an open frame is closed, but presenting below does not depend on it: a call between
    // frames can still show the back buffer again.
    if (s_display.frameDepth == 1) {
        FlushBatch();
        DebugOverlay_EndFrame();
        s_display.frameDepth = 0;
        // Sends out whatever was batched since the first flush, while the current targets are
        // bound and the scene is still open.
        FlushBatch();
        Render_ResetRenderTargets();
        ResetBatchesForFrame();
        Render_Device().EndScene();
    }
    // The measured time takes in showWindow as well as Present; with present false it is close to
    // zero.
    int64_t start = Timing_Time();
    if (present) {
        s_platform.showWindow();
        Render_Device().Present();
    }
    s_display.presentDuration = Timing_Time() - start;
    return true;
}

// Writes the remembered draw state to the device again, after start-up or a reset. The values come
// from the state getters and s_display, and ApplyAll comes last so that it covers what was set
// before it.
void GR_State_Restore()
{
    if (!Started())
        return;
    Shader_ResetBaseTextureStage();
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    // Depth testing needs both 3D mode and hidden surface removal; with either off the state is 0.
    RenderStateCache::SetRenderState(RS_ZENABLE, GR_3D_IsEnabled() && GR_State_GetHiddenSurface() ? 1 : 0);
    const FogSettings& fog = GR_State_GetFog();
    // The call below swaps the lowest and third bytes of the colour and drops the top one, so
    // 0x112233 is passed as 0x332211. Start and end lose their fractions: 100.7 becomes 100.
    uint32_t fogColour = fog.colour;
    GR_State_SetFog(fog.on, static_cast<int>(((fogColour & 0xFF) << 16) | (fogColour & 0xFF00) | ((fogColour >> 16) & 0xFF)),
                    static_cast<int16_t>(static_cast<int>(fog.start)), static_cast<int16_t>(static_cast<int>(fog.end)));
    Render_Device().SetTexture(0, nullptr);
    GR_State_SetInterpolation(s_display.startInterpolation);
    FlushBatch();
    Render_Device().SetTextureBlending(true);
    // Passing the current value back changes no setting; it makes the setter run again.
    GR_State_SetRepeat(GR_State_GetRepeat());
    RenderStateCache::ApplyAll();
}

bool Render_ResetDevice()
{
    if (!Started())
        return false;
    // Back in a window, a saved size becomes the pending one unless a newer request is already
    // waiting. It is then cleared, so it is used once.
    if (!s_display.fullscreen && s_display.savedFullWidth != -1) {
        if (s_display.pendingWidth == -1) {
            s_display.pendingWidth = s_display.savedFullWidth;
            s_display.pendingHeight = s_display.savedFullHeight;
        }
        s_display.savedFullWidth = s_display.savedFullHeight = -1;
    }
    bool pending = s_display.pendingWidth != -1;
    // Full screen takes the desktop size, else a pending size wins, else the windowed size is
    // kept. With 1024 x 768 pending over a 640 x 480 window, the reset asks for 1024 x 768.
    int w = pending ? s_display.pendingWidth : s_display.backWidth;
    int h = pending ? s_display.pendingHeight : s_display.backHeight;
    if (s_display.fullscreen) {
        w = ScreenWidth();
        h = ScreenHeight();
    } else if (!pending) {
        w = s_display.windowedWidth;
        h = s_display.windowedHeight;
        s_display.clientWidth = w;
        s_display.clientHeight = h;
    }
    s_platform.setFullscreen(s_display.fullscreen);
    Render_Device().SetPresentInterval(s_display.vsync || s_display.alternateSync ? 1 : 0);
    // Surfaces do not survive a reset; room drawing makes the application surface again.
    GR_Surface_FreeAll();
    // Follows the freeing of the surfaces, so that none of them is still bound as a target during
    // the reset.
    Render_ResetRenderTargets();
    // A refused reset is tried once more with alternate sync and multisampling switched off, and
    // both stay off afterwards. If that fails too, the pending size is kept, so the next reset
    // asks for it again.
    if (!Render_Device().Reset(w, h, s_display.fullscreen)) {
        s_display.alternateSync = false;
        s_display.multisample = 0;
        if (!Render_Device().Reset(w, h, s_display.fullscreen))
            return false;
    }
    s_display.backWidth = w;
    s_display.backHeight = h;
    if (pending && !s_display.fullscreen)
        GR_SetScreenSize(w, h);
    if (!s_display.fullscreen) {
        if (pending) {
            s_display.windowedWidth = s_display.pendingWidth;
            s_display.windowedHeight = s_display.pendingHeight;
        }
        s_display.clientWidth = s_display.backWidth = s_display.windowedWidth;
        s_display.clientHeight = s_display.backHeight = s_display.windowedHeight;
        // The window is centred unless windowMoved is set; the flag is cleared below and so counts
        // for one reset.
        s_platform.setClientSize(s_display.windowedWidth, s_display.windowedHeight, !s_display.windowMoved);
        GR_SetScreenSize(s_display.windowedWidth, s_display.windowedHeight);
    } else if (pending) {
        // In full screen the requested size is only remembered, for use once the game returns to a
        // window.
        s_display.windowedWidth = s_display.pendingWidth;
        s_display.windowedHeight = s_display.pendingHeight;
    }
    s_display.windowMoved = false;
    Render_Clear(0, 1.0f, 0, 7);
    s_display.pendingWidth = s_display.pendingHeight = -1;
    GR_State_Restore();
    return true;
}

bool GR_ResetDevice()
{
    if (!Started())
        return false;
    bool ok = Render_ResetDevice();
    if (ok) {
        Render_Clear(0, 1.0f, 0, 7);
        GR_State_Restore();
    }
    return ok;
}

void Render_ApplyWindowSize()
{
    // Changes the window and the draw size only. The pending size stays set, because the back
    // buffer follows at the next device reset.
    if (s_display.fullscreen || s_display.pendingWidth == -1)
        return;
    s_platform.setClientSize(s_display.pendingWidth, s_display.pendingHeight, false);
    GR_SetScreenSize(s_display.pendingWidth, s_display.pendingHeight);
}

void GR_Window_ApplyResize()
{
    Render_ApplyWindowSize();
}

void GR_RunResizeCountdown()
{
    // Counting from 10, nine calls apply the window size and the tenth resets the device, so the
    // costly reset runs once and not on each frame of a resize.
    if (s_display.resizeCountdown > 1) {
        GR_Window_ApplyResize();
        --s_display.resizeCountdown;
    } else if (s_display.resizeCountdown == 1) {
        GR_ResetDevice();
        s_display.resizeCountdown = 0;
    }
}

void GR_Shutdown()
{
    // Everything that lives on the device is freed while the device is still installed.
    GR_FreeWhiteTexture();
    Shader_FreeAll();
    VertexBuffer_ReleaseAllDevice();
    VertexBuffer_FreeAll();
    GR_Model_FreeAll();
    FreeBatchBuffers();
    // The null device is put in place before the release, so nothing can reach the old device
    // through Render_Device() while it goes away.
    IRenderDevice* made = s_made;
    s_made = nullptr;
    GR_SetDevice(nullptr);
    if (made != nullptr)
        s_platform.releaseDevice(made);
    s_display.savedFullWidth = s_display.savedFullHeight = -1;
    s_display.frameDepth = 0;
}

void GR_SetScreenSize(int width, int height)
{
    int sw = ScreenWidth(), sh = ScreenHeight();
    if (width > sw) width = sw;
    if (height > sh) height = sh;
    if (width == s_display.drawWidth && height == s_display.drawHeight)
        return;
    s_display.drawWidth = width;
    s_display.drawHeight = height;
    // The size is stored even without a device; only the viewport and projection need one.
    if (!Started())
        return;
    // Vertices already batched belong to the old viewport and must be drawn before it changes.
    FlushBatch();
    GR_SetViewport(0, 0, width, height);
    GR_SetViewProjection(0, 0, static_cast<float>(width), static_cast<float>(height), 0);
}

void GR_GetScreenSize(int* width, int* height)
{
    *width = s_display.drawWidth;
    *height = s_display.drawHeight;
}

namespace {

// Clears by drawing a quad over the viewport, for adapters whose own clear
// is unreliable: depth always passes, colour and depth writes follow flags.
void ManualClear(uint32_t argb, float depth, int flags)
{
    // The quad is drawn without the game's shader, which comes back after.
    ShaderEntry* shader = Shader_Current();
    Shader_Request(nullptr);
    if (Shader_Changed())
        Shader_Commit();
    Matrix saved[3], identity;
    for (int i = 0; i < 3; ++i)
        Render_GetMatrix(i, &saved[i]);
    RenderStateCache::Save();
    // Direct3D writes no depth while depth testing is off, so it is enabled here even for a 2D
    // game, with a compare that lets each pixel pass.
    RenderStateCache::SetRenderState(RS_ZENABLE, 1);
    RenderStateCache::SetRenderState(RS_ZFUNC, 8);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 0);
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, 0);
    RenderStateCache::SetRenderState(RS_LIGHTING, 0);
    RenderStateCache::SetRenderState(RS_CULLMODE, kCullNone);
    // A depth-only clear (flags 2) masks all four colour channels, and a colour-only clear (flags
    // 1) leaves the depth buffer as it was.
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, (flags & 1) ? 15 : 0);
    RenderStateCache::SetRenderState(RS_ZWRITEENABLE, (flags & 2) ? 1 : 0);
    GR_SetHalfPixelOffset(false);
    Matrix_Identity(&identity);
    for (int i = 0; i < 3; ++i)
        Render_SetMatrix(i, identity);
    auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, VF_POS_COLOUR, 4));
    // With all three matrices set to identity these are clip-space corners, so -1 to 1 spans the
    // whole viewport and depth reaches the buffer unchanged.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i][0], corners[i][1], depth, argb};
    // The quad must be drawn before the states and matrices go back, or it would be drawn with the
    // game's own.
    FlushBatch();
    RenderStateCache::Restore();
    for (int i = 0; i < 3; ++i)
        Render_SetMatrix(i, saved[i]);
    Shader_Request(shader);
    if (Shader_Changed())
        Shader_Commit();
    GR_SetHalfPixelOffset(true);
    GR_InvalidateViewBounds();
}

}  // namespace

void Render_Clear(uint32_t colourABGR, float depth, uint32_t stencil, int flags)
{
    // Clears count only inside an open frame; at frameDepth 0 the call returns without touching
    // the device.
    if (!Started() || flags == 0 || s_display.frameDepth != 1)
        return;
    // Earlier draws must reach the target first, or they would land on top of the cleared picture.
    FlushBatch();
    // Swaps red and blue and keeps alpha and green: opaque red 0xFF0000FF becomes 0xFFFF0000.
    uint32_t argb = (colourABGR & 0xFF00FF00u) | ((colourABGR & 0xFFu) << 16) | ((colourABGR >> 16) & 0xFFu);
    if (s_display.manualClears)
        ManualClear(argb, depth, flags);
    else
        Render_Device().Clear(argb, depth, stencil, flags & 7);
}

void Render_SetMultisample(int type)
{
    // Any other count turns multisampling off, so 3 gives 0.
    s_display.multisample = type == 2 || type == 4 || type == 8 || type == 16 ? type : 0;
}

void Render_SetVsync(bool on)
{
    // Only stored here; the device gets the new present interval at the next Render_ResetDevice.
    s_display.vsync = on;
}

void Display_LeaveFullscreen()
{
    if (!s_display.fullscreen)
        return;
    s_display.fullscreen = false;
    // An open frame is closed without presenting and opened again after the reset, so a caller in
    // mid-frame still has a frame to draw in.
    bool inFrame = s_display.frameDepth == 1;
    if (inFrame)
        GR_EndFrame(false);
    Render_ResetDevice();
    if (inFrame)
        GR_BeginFrame();
}
