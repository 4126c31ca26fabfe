// Render-state cache: requests are compared with what the device has and
// only real changes are sent, once per batch, when the batch is flushed.
// The state setters of the drawing and 3D built-ins sit on top of it.
#pragma once

#include <cstdint>

constexpr int RENDER_STATE_COUNT = 33;
constexpr int SAMPLER_STATE_COUNT = 32;  // 8 stages x 4 kinds
/// The culling value that culls nothing (1 culls clockwise, 2 counter-clockwise).
constexpr uint32_t kCullNone = 0;

/// Cache indices of the render states.
enum RenderStateIndex : int {
    RS_ZENABLE = 1,
    RS_FILLMODE = 2,
    RS_SHADEMODE = 3,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHAREF = 10,
    RS_ALPHAFUNC = 11,
    RS_ALPHABLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGTABLEMODE = 16,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_RANGEFOGENABLE = 20,
    RS_LIGHTING = 21,
    RS_FOGVERTEXMODE = 23,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILMASK = 31,
    RS_STENCILWRITEMASK = 32,
};

/// Device blend factors (values of RS_SRCBLEND / RS_DESTBLEND).
enum BlendFactor : uint32_t {
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9, BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11,
};

class RenderStateCache {
public:
    static void Reset();
    static void SetRenderState(int index, uint32_t value);
    static void SetSamplerState(int stage, int kind, uint32_t value);
    static uint32_t GetRenderState(int index);
    static uint32_t GetSamplerState(int stage, int kind);
    static void Save();
    static void Restore();
    /// Sends every dirty state to the device; called only by FlushBatch.
    static void Apply();
    /// Marks everything dirty and applies (after device creation and reset).
    static void ApplyAll();
    /// OR of the render and sampler dirty masks; 0 when nothing is pending.
    static uint64_t DirtyMask();
    /// Writes the requested render states 1..32 as 32 little-endian u32s to
    /// `out`; returns 32.
    static int WriteTo(uint32_t* out);
    /// The default value of a render-state index.
    static uint32_t Default(int index);
};

/// Blend-factor, compare, fog-mode and stencil-op maps: out-of-range values
/// become the device's fallback (zero, always, linear, keep).
uint32_t RenderState_MapBlend(uint32_t v);
uint32_t RenderState_MapCompare(uint32_t v);
uint32_t RenderState_MapFogMode(uint32_t v);
uint32_t RenderState_MapStencilOp(uint32_t v);

/// Script colour 0xBBGGRR with an alpha 0..1 as device 0xAARRGGBB.
uint32_t Colour_ToARGB(uint32_t colour, float alpha);

/// The projection the view matrices were last built as; fog ranges and the
/// script projections read it.
struct ProjectionState {
    bool orthographic = true;
    float nearPlane = 1.0f;
    float farPlane = 32000.0f;
    bool scriptOrthographic = false;
};
ProjectionState& GR_GetProjectionState();

/// The 3D-mode switch as the frame state holds it (no other effect; the 3D
/// mode functions switch perspective and depth testing with it).
void GR_State_Set3D(bool on);
bool GR_State_Get3D();

void GR_State_SetBlendMode(int mode);
void GR_State_SetBlendModeExt(int source, int destination);
void GR_State_SetColourWrite(bool red, bool green, bool blue, bool alpha);
void GR_State_SetCulling(bool on);
void GR_State_SetHiddenSurface(bool on);
bool GR_State_GetHiddenSurface();
void GR_State_SetLighting(bool on);
void GR_State_SetShading(bool smooth);
void GR_State_SetZWrite(bool on);
void GR_State_SetAlphaTest(bool on);
bool GR_State_GetAlphaTest();
void GR_State_SetAlphaRef(int value);
uint32_t GR_State_GetAlphaRef();
void GR_State_SetPerspective(bool on);
bool GR_State_GetPerspective();
void GR_State_SetFog(bool on, int colour, int16_t start, int16_t end);
/// Re-sends fog start and end for the current projection.
void GR_State_UpdateFogRange();
void GR_State_SetInterpolation(bool on);
void GR_State_SetInterpolationExt(int stage, bool on);
void GR_State_SetRepeat(bool on);
void GR_State_SetRepeatExt(int stage, bool on);
bool GR_State_GetInterpolation();
bool GR_State_GetRepeat();

/// Stored fog settings, re-applied after a device reset.
struct FogSettings {
    bool on;
    uint32_t colour;  // device ARGB
    float start, end;
};
const FogSettings& GR_State_GetFog();
