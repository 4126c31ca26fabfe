// The renderer as a module: start-up and shutdown steps, frame cycle, TXTR and SHDR readers.
#include "graphics/graphics_module.h"

#include "base/profiler.h"
#include "graphics/builtins/d3d_builtins.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/debug_overlay.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/graphics_startup.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/splash.h"
#include "graphics/surfaces.h"
#include "graphics/vertex/vertex_buffer.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "graphics/window_state.h"
#include "base/command_line.h"
#include "base/game_options.h"
#include "base/package_image.h"
#include "base/tick_hooks.h"
#include "script/builtins/debug_output_builtins.h"
#include "script/startup_registry.h"

namespace {

void BeginFrame()
{
    GR_RunResizeCountdown();
    ProfileScope scope(PROFILE_START_FRAME);
    GR_BeginFrame();
}

void EndFrame(bool present)
{
    ProfileScope scope(PROFILE_END_FRAME);
    GR_EndFrame(present);
}

// TXTR follows TPAG: the dispatcher keeps where the entry list lies, and the
// pages rewrite those entries once their textures exist.
bool ReadTexturePages(const PackageChunk& chunk, std::string* error)
{
    const LoadedPackage& pkg = Game_Package();
    ByteView view = chunk.View();
    uint8_t* image = chunk.image;
    Texture_ClearPages();
    if (pkg.tpagChunk >= 8) {
        uint32_t tpagLength = view.U32(pkg.tpagChunk - 4ull);
        if (!view.Has(pkg.tpagChunk, tpagLength) || !Texture_LoadEntries(image + pkg.tpagChunk, tpagLength, image, view.size)) {
            *error = "chunk TPAG: the texture page entry list is malformed";
            return false;
        }
    }
    if (!Texture_LoadPages(chunk.Payload(), chunk.length, image, view.size)) {
        *error = "the texture page list is malformed";
        return false;
    }
    return true;
}

bool ReadShaders(const PackageChunk& chunk, std::string* error)
{
    return Shader_LoadChunk(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
}

template <bool Checked>
void SelectWriters()
{
    VertexBuffer_SelectWriters(Checked);
}

// A game's end leaves the next game the default draw state and render
// states; the device gets the reset states at once, so that the cache and
// the device agree.
void ResetDrawAndRenderState()
{
    GR_ResetDrawState();
    RenderStateCache::Reset();
    GR_State_Restore();
}

bool StepBeginFrame()
{
    DebugOverlay_Init();
    // "-debug" (or the Debug key) shows the frame-rate line, "-audiodebug" the source view.
    DebugOverlay_SetFlags(static_cast<uint32_t>(CommandLine_Options().debugFlags));
    GR_BeginFrame();
    return true;
}

void InstallHooks()
{
    TextureTable_Install();
    GR_Surface_InstallBufferHooks();
    Hooks_Set(g_OptionsHooks, &OptionsHooks::windowColour, GR_Window_SetColour, "graphics");
    Hooks_Set(Run_TickHooks(), &TickHooks::beginFrame, BeginFrame, "graphics", "tick: frames");
    Hooks_Set(Run_TickHooks(), &TickHooks::endFrame, EndFrame, "graphics", "tick: frames");
    Hooks_Set(g_DebugOutputHooks, &DebugOutputHooks::overlaySwitch, DebugOverlay_Show, "graphics");
    Hooks_LeaveUnset(DebugOverlay_Hooks(), &OverlayHooks::clock,
                     "the overlay times frames by the system clock, as the null row does");
}

const ModuleStep kSteps[] = {
    {StartupStep::GR_InitCirclePrecision, AlwaysStep<GR_InitCirclePrecision>},
    {StartupStep::GR_ResetDrawState, AlwaysStep<ResetDrawAndRenderState>},
    {StartupStep::GR_Window_ApplyCursor, AlwaysStep<GR_Window_ApplyCursor>},
    {StartupStep::Splash_Show, AlwaysStep<Splash_Show>},
    {StartupStep::GR_BeginFrame, StepBeginFrame},
    {StartupStep::VertexBuffer_SelectCheckedWriters, AlwaysStep<SelectWriters<true>>},
    {StartupStep::VertexBuffer_SelectFastWriters, AlwaysStep<SelectWriters<false>>},
    {StartupStep::VertexFormat_FreeAll, AlwaysStep<VertexFormat_FreeAll>},
    {StartupStep::Display_LogFrameStats, AlwaysStep<DebugOverlay_LogFps>},
    {StartupStep::GR_Texture_FreeAll, AlwaysStep<TextureTable_FreeAll>},
    {StartupStep::GR_Shutdown, AlwaysStep<GR_Shutdown>},
};

const ChunkRow kChunks[] = {{.tag = "TXTR", .read = ReadTexturePages, .entrySize = 8}, {.tag = "SHDR", .read = ReadShaders}};

}  // namespace

const KinetModule g_GraphicsModule = MakeModule("graphics", InstallHooks, kSteps, kChunks);
