// Render-state cache and the state setters built on it.
#include "graphics/render_state.h"

#include <cstring>

#include "graphics/render_device.h"

namespace {

// Keeps render and sampler states as plain 32-bit words and lets callers change them without
// touching the device. The setters turn a setting into state values and pass them to
// SetRenderState or SetSamplerState, which store the request and maintain a dirty bit for it.
// Apply later sends the dirty values and copies them from requested to applied. The static methods
// share one file-level cache, so a value read back is the latest request, which the device may not
// have yet. Settings such as fog and hidden-surface removal also live in variables of their own,
// because the cached words alone do not give them back.
constexpr uint32_t kDefaults[RENDER_STATE_COUNT] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1,
    0x00000000u /* 0.0f */, 0x3F800000u /* 1.0f */, 0, 0, 0, 0, 3, 15, 0, 1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
};

struct Cache {
    // Bit n stands for render state n here, and for entry stage * 4 + kind in the sampler mask.
    // With 33 render states a 32-bit mask would be one bit short.
    uint64_t renderDirty = 0;
    uint64_t samplerDirty = 0;
    // OR of the two masks. Bit 5 may mean render state 5 or sampler entry 5, so only zero against
    // non-zero is unambiguous. The setters recompute it after changing a mask.
    uint64_t combined = 0;
    uint32_t applied[RENDER_STATE_COUNT];
    uint32_t requested[RENDER_STATE_COUNT];
    uint32_t appliedSampler[SAMPLER_STATE_COUNT];
    uint32_t requestedSampler[SAMPLER_STATE_COUNT];
    // A single snapshot, not a stack: a second Save overwrites the first. It starts out as the
    // defaults, so Restore without an earlier Save requests those.
    uint32_t saved[RENDER_STATE_COUNT];
    uint32_t savedSampler[SAMPLER_STATE_COUNT];
    Cache()
    {
        std::memcpy(applied, kDefaults, sizeof applied);
        std::memcpy(requested, kDefaults, sizeof requested);
        std::memcpy(saved, kDefaults, sizeof saved);
        std::memset(appliedSampler, 0, sizeof appliedSampler);
        std::memset(requestedSampler, 0, sizeof requestedSampler);
        std::memset(savedSampler, 0, sizeof savedSampler);
    }
};
Cache s_cache;

bool s_interpolation[8] = {true, true, true, true, true, true, true, true};
bool s_repeat[8] = {};
FogSettings s_fog = {false, 0, 0.0f, 1.0f};
bool s_hiddenSurface = true;
bool s_perspective = true;
bool s_3d = false;
ProjectionState s_projection;

void SetDirty(uint64_t* mask, int bit, bool dirty)
{
    if (dirty)
        *mask |= uint64_t{1} << bit;
    else
        *mask &= ~(uint64_t{1} << bit);
}

// The cache holds only integers, so float states travel as their bit pattern; 1.0f becomes
// 0x3F800000. Copying the bytes avoids the undefined behaviour of reading a float through an
// integer pointer.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

}  // namespace

void RenderStateCache::Reset()
{
    std::memcpy(s_cache.applied, kDefaults, sizeof kDefaults);
    std::memcpy(s_cache.requested, kDefaults, sizeof kDefaults);
    std::memset(s_cache.appliedSampler, 0, sizeof s_cache.appliedSampler);
    std::memset(s_cache.requestedSampler, 0, sizeof s_cache.requestedSampler);
    // Shifting all ones right by 64 - 33 = 31 leaves bits 0 to 32 set, one per render state. This
    // makes them pending even though applied and requested now agree.
    s_cache.renderDirty = ~uint64_t{0} >> (64 - RENDER_STATE_COUNT);
    s_cache.combined = s_cache.renderDirty | s_cache.samplerDirty;
    for (int i = 0; i < 8; ++i) {
        s_interpolation[i] = true;
        s_repeat[i] = false;
    }
    s_fog = {false, 0, 0.0f, 1.0f};
    s_hiddenSurface = true;
    s_perspective = true;
}

uint32_t RenderStateCache::Default(int index)
{
    return index >= 0 && index < RENDER_STATE_COUNT ? kDefaults[index] : 0;
}

// The dirty bit comes from comparing with the applied value, not with the previous request. If the
// device has 0 and the request goes to 1 and back to 0, the second call clears the bit again and
// nothing is sent. An index out of range is ignored.
void RenderStateCache::SetRenderState(int index, uint32_t value)
{
    if (index < 0 || index >= RENDER_STATE_COUNT || s_cache.requested[index] == value)
        return;
    SetDirty(&s_cache.renderDirty, index, value != s_cache.applied[index]);
    s_cache.requested[index] = value;
    s_cache.combined = s_cache.renderDirty | s_cache.samplerDirty;
}

void RenderStateCache::SetSamplerState(int stage, int kind, uint32_t value)
{
    if (stage < 0 || stage > 7 || kind < 0 || kind > 3)
        return;
    // Four kinds per stage lie side by side: stage 2, kind 3 is entry 11. Apply and Restore undo
    // this with i / 4 and i % 4.
    int i = stage * 4 + kind;
    if (s_cache.requestedSampler[i] == value)
        return;
    SetDirty(&s_cache.samplerDirty, i, value != s_cache.appliedSampler[i]);
    s_cache.requestedSampler[i] = value;
    s_cache.combined = s_cache.renderDirty | s_cache.samplerDirty;
}

uint32_t RenderStateCache::GetRenderState(int index)
{
    return index >= 0 && index < RENDER_STATE_COUNT ? s_cache.requested[index] : 0;
}

uint32_t RenderStateCache::GetSamplerState(int stage, int kind)
{
    return stage >= 0 && stage <= 7 && kind >= 0 && kind <= 3 ? s_cache.requestedSampler[stage * 4 + kind] : 0;
}

void RenderStateCache::Save()
{
    std::memcpy(s_cache.saved, s_cache.requested, sizeof s_cache.saved);
    std::memcpy(s_cache.savedSampler, s_cache.requestedSampler, sizeof s_cache.savedSampler);
}

// Goes through the setters instead of copying the arrays back, so that the dirty bits follow the
// restored values. The device sees the result only at the next Apply.
void RenderStateCache::Restore()
{
    for (int n = 0; n < RENDER_STATE_COUNT; ++n)
        if (s_cache.requested[n] != s_cache.saved[n])
            SetRenderState(n, s_cache.saved[n]);
    for (int i = 0; i < SAMPLER_STATE_COUNT; ++i)
        SetSamplerState(i / 4, i % 4, s_cache.savedSampler[i]);
}

void RenderStateCache::Apply()
{
    IRenderDevice& device = Render_Device();
    for (int n = 0; n < RENDER_STATE_COUNT; ++n) {
        if (s_cache.renderDirty & (uint64_t{1} << n)) {
            // These four indices have no name in RenderStateIndex and are not passed to the
            // device. They are still marked as applied below, so their dirty bits behave like the
            // others.
            if (n != 0 && n != 14 && n != 19 && n != 22)
                device.ApplyRenderState(n, s_cache.requested[n]);
            s_cache.applied[n] = s_cache.requested[n];
        }
    }
    for (int i = 0; i < SAMPLER_STATE_COUNT; ++i) {
        if (s_cache.samplerDirty & (uint64_t{1} << i)) {
            // The device receives only 0 or 1, while the applied copy keeps the full requested
            // value for later comparisons.
            device.ApplySamplerState(i / 4, i % 4, s_cache.requestedSampler[i] != 0 ? 1 : 0);
            s_cache.appliedSampler[i] = s_cache.requestedSampler[i];
        }
    }
    s_cache.renderDirty = s_cache.samplerDirty = s_cache.combined = 0;
}

void RenderStateCache::ApplyAll()
{
    // Setting every bit makes Apply send values that the cache believes the device already has,
    // which a new or reset device does not. The combined mask can stay stale here because Apply
    // clears it.
    s_cache.renderDirty = ~uint64_t{0} >> (64 - RENDER_STATE_COUNT);
    s_cache.samplerDirty = ~uint64_t{0} >> (64 - SAMPLER_STATE_COUNT);
    Apply();
}

uint64_t RenderStateCache::DirtyMask()
{
    return s_cache.combined;
}

int RenderStateCache::WriteTo(uint32_t* out)
{
    // Starts at index 1, leaving out the unnamed index 0. The caller must provide room for 32
    // words, 128 bytes.
    std::memcpy(out, s_cache.requested + 1, 32 * sizeof(uint32_t));
    return 32;
}

uint32_t RenderState_MapBlend(uint32_t v)
{
    // 1 also takes the fallback branch, which yields the same value because BLEND_ZERO is 1. The
    // compare map treats 8 in the same way.
    return v >= 2 && v <= 17 ? v : BLEND_ZERO;
}
uint32_t RenderState_MapCompare(uint32_t v)
{
    return v >= 1 && v <= 7 ? v : 8;
}
uint32_t RenderState_MapFogMode(uint32_t v)
{
    return v <= 2 ? v : 3;
}
uint32_t RenderState_MapStencilOp(uint32_t v)
{
    return v >= 2 && v <= 8 ? v : 1;
}

// Swaps the red and blue bytes and puts alpha on top: 0x112233 with alpha 1 gives 0xFF332211.
// Alpha is clamped to 0..255 and truncated, not rounded, so 0.5 gives 127.
uint32_t Colour_ToARGB(uint32_t colour, float alpha)
{
    double a = static_cast<double>(alpha) * 255.0;
    uint32_t ab = a < 0.0 ? 0u : a > 255.0 ? 255u : static_cast<uint32_t>(static_cast<int>(a));
    return (ab << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

ProjectionState& GR_GetProjectionState()
{
    return s_projection;
}

void GR_State_Set3D(bool on)
{
    s_3d = on;
}

bool GR_State_Get3D()
{
    return s_3d;
}

// Mode 0 and unknown modes use ordinary alpha blending. Mode 1 keeps the destination in full, so
// the source adds light; mode 3 drops the source and scales the destination by one minus the
// source colour.
void GR_State_SetBlendMode(int mode)
{
    uint32_t src = BLEND_SRCALPHA, dst = BLEND_INVSRCALPHA;
    switch (mode) {
    case 1: dst = BLEND_ONE; break;
    case 2: dst = BLEND_INVSRCCOLOR; break;
    case 3: src = BLEND_ZERO; dst = BLEND_INVSRCCOLOR; break;
    default: break;
    }
    RenderStateCache::SetRenderState(RS_SRCBLEND, src);
    RenderStateCache::SetRenderState(RS_DESTBLEND, dst);
}

void GR_State_SetBlendModeExt(int source, int destination)
{
    RenderStateCache::SetRenderState(RS_SRCBLEND, static_cast<uint32_t>(source));
    RenderStateCache::SetRenderState(RS_DESTBLEND, static_cast<uint32_t>(destination));
}

void GR_State_SetColourWrite(bool red, bool green, bool blue, bool alpha)
{
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_State_SetCulling(bool on)
{
    RenderStateCache::SetRenderState(RS_CULLMODE, on ? 2 : 0);
}

void GR_State_SetHiddenSurface(bool on)
{
    s_hiddenSurface = on;
    // Depth testing needs both the flag and 3D mode. Changing the 3D switch does not re-evaluate
    // this, so the depth state stays as it was until this setter runs again.
    RenderStateCache::SetRenderState(RS_ZENABLE, s_3d && on ? 1 : 0);
}

bool GR_State_GetHiddenSurface()
{
    return s_hiddenSurface;
}

void GR_State_SetLighting(bool on)
{
    RenderStateCache::SetRenderState(RS_LIGHTING, on ? 1 : 0);
}

void GR_State_SetShading(bool smooth)
{
    RenderStateCache::SetRenderState(RS_SHADEMODE, smooth ? 2 : 1);
}

void GR_State_SetZWrite(bool on)
{
    RenderStateCache::SetRenderState(RS_ZWRITEENABLE, on ? 1 : 0);
}

void GR_State_SetAlphaTest(bool on)
{
    // Taken only once graphics has a device (not while the null one stands in).
    if (!Render_IsNullDevice())
        RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, on ? 1 : 0);
}

bool GR_State_GetAlphaTest()
{
    return RenderStateCache::GetRenderState(RS_ALPHATESTENABLE) != 0;
}

void GR_State_SetAlphaRef(int value)
{
    RenderStateCache::SetRenderState(RS_ALPHAREF, static_cast<uint32_t>(value));
}

uint32_t GR_State_GetAlphaRef()
{
    return RenderStateCache::GetRenderState(RS_ALPHAREF);
}

void GR_State_SetPerspective(bool on)
{
    s_perspective = on;
}

bool GR_State_GetPerspective()
{
    return s_perspective;
}

const FogSettings& GR_State_GetFog()
{
    return s_fog;
}

void GR_State_SetFog(bool on, int colour, int16_t start, int16_t end)
{
    // The settings are stored before anything is decided, so GR_State_GetFog reports the range and
    // colour even when fog is off.
    s_fog.on = on;
    s_fog.colour = Colour_ToARGB(static_cast<uint32_t>(colour), 1.0f);
    s_fog.start = start;
    s_fog.end = end;
    if (!on) {
        RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
        return;
    }
    // The device chooses the path: 1 uses the table mode, 2 the vertex mode with range-based
    // distance. In both, mode 3 is linear, the mode that uses a start and an end.
    int support = Render_Device().FogSupport();
    if (support == 1) {
        RenderStateCache::SetRenderState(RS_FOGENABLE, 1);
        RenderStateCache::SetRenderState(RS_FOGTABLEMODE, 3);
    } else if (support == 2) {
        RenderStateCache::SetRenderState(RS_FOGENABLE, 1);
        RenderStateCache::SetRenderState(RS_FOGVERTEXMODE, 3);
        RenderStateCache::SetRenderState(RS_RANGEFOGENABLE, 1);
    } else {
        // Without fog support the stored flag is cleared too, so it does not claim fog that is not
        // drawn.
        s_fog.on = false;
        RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
        return;
    }
    RenderStateCache::SetRenderState(RS_FOGCOLOR, s_fog.colour);
    GR_State_UpdateFogRange();
}

void GR_State_UpdateFogRange()
{
    const ProjectionState& p = GR_GetProjectionState();
    // An orthographic projection needs the distances as fractions of the near-to-far span: with
    // near 0 and far 1000, a start of 250 becomes 0.25. Otherwise they are sent unscaled. The
    // result depends on the projection, so it must be recomputed when that changes.
    if (p.orthographic) {
        double range = static_cast<double>(p.farPlane) - p.nearPlane;
        RenderStateCache::SetRenderState(RS_FOGSTART, FloatBits(static_cast<float>((s_fog.start - p.nearPlane) / range)));
        RenderStateCache::SetRenderState(RS_FOGEND, FloatBits(static_cast<float>((s_fog.end - p.nearPlane) / range)));
    } else {
        RenderStateCache::SetRenderState(RS_FOGSTART, FloatBits(s_fog.start));
        RenderStateCache::SetRenderState(RS_FOGEND, FloatBits(s_fog.end));
    }
}

void GR_State_SetInterpolationExt(int stage, bool on)
{
    if (stage < 0 || stage > 7)
        return;
    s_interpolation[stage] = on;
    // The sampler value is inverted: on is 0, off is 1. The zeroed sampler entries therefore match
    // the interpolation flags, which start as true.
    RenderStateCache::SetSamplerState(stage, 0, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, 1, on ? 0 : 1);
}

void GR_State_SetInterpolation(bool on)
{
    for (int i = 0; i < 8; ++i)
        GR_State_SetInterpolationExt(i, on);
}

void GR_State_SetRepeatExt(int stage, bool on)
{
    if (stage < 0 || stage > 7)
        return;
    s_repeat[stage] = on;
    RenderStateCache::SetSamplerState(stage, 2, on ? 0 : 1);
    RenderStateCache::SetSamplerState(stage, 3, on ? 0 : 1);
}

void GR_State_SetRepeat(bool on)
{
    for (int i = 0; i < 8; ++i)
        GR_State_SetRepeatExt(i, on);
}

bool GR_State_GetInterpolation()
{
    // Stage 0 answers for all stages; a change made to another stage through the Ext setter does
    // not show here.
    return s_interpolation[0];
}

bool GR_State_GetRepeat()
{
    return s_repeat[0];
}
