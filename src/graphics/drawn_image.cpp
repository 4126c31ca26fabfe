// Drawing into a texture of its own: the caller's draws run once blending
// colours as usual with the alpha channel masked, once blending coverage
// into the alpha channel alone; the colours, which come out multiplied by
// the coverage, are then divided by it.
#include "graphics/drawn_image.h"

#include <cstdlib>

#include "graphics/batch.h"
#include "graphics/current_shader.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/render_targets.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"

namespace {

constexpr uint32_t kWriteColours = 7, kWriteAlpha = 8;

// The states the two passes set, put back afterwards.
constexpr int kStates[] = {RS_ZENABLE,       RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_SRCBLEND,
                           RS_DESTBLEND,     RS_CULLMODE,     RS_ALPHABLENDENABLE, RS_FOGENABLE,
                           RS_LIGHTING,      RS_COLORWRITEENABLE, RS_STENCILENABLE};
constexpr int kStateCount = sizeof kStates / sizeof kStates[0];

void UseShader(ShaderEntry* shader)
{
    Shader_Request(shader);
    if (Shader_Changed())
        Shader_Commit();
}

// Everything the drawing into the texture changes, as it was before.
struct Saved {
    Matrix matrices[3];
    int viewport[4];
    uint32_t states[kStateCount];
    ShaderEntry* shader;

    Saved()
    {
        for (int i = 0; i < 3; ++i)
            Render_GetMatrix(i, &matrices[i]);
        GR_GetViewport(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
        for (int i = 0; i < kStateCount; ++i)
            states[i] = RenderStateCache::GetRenderState(kStates[i]);
        shader = Shader_Current();
    }
    void Restore() const
    {
        FlushBatch();
        for (int i = 0; i < kStateCount; ++i)
            RenderStateCache::SetRenderState(kStates[i], states[i]);
        GR_SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int i = 0; i < 3; ++i)
            Render_RestoreMatrix(i, matrices[i]);
        UseShader(shader);
        GR_InvalidateViewBounds();
    }
};

void SetPlane(int width, int height)
{
    GR_SetViewport(0, 0, width, height);
    Matrix identity, plane;
    Matrix_Identity(&identity);
    Matrix_Identity(&plane);
    // (0, 0) at the top left, (width, height) at the bottom right; every
    // depth in the middle of the range.
    plane.m[0][0] = 2.0f / static_cast<float>(width);
    plane.m[1][1] = -2.0f / static_cast<float>(height);
    plane.m[2][2] = 0.0f;
    plane.m[3][0] = -1.0f;
    plane.m[3][1] = 1.0f;
    plane.m[3][2] = 0.5f;
    Render_SetMatrix(MATRIX_WORLD, identity);
    Render_SetMatrix(MATRIX_VIEW, identity);
    Render_SetMatrix(MATRIX_PROJECTION, plane);
}

void Pass(uint32_t writes, uint32_t source, void (*draw)(const void*), const void* context)
{
    RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, writes);
    RenderStateCache::SetRenderState(RS_SRCBLEND, source);
    RenderStateCache::SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    draw(context);
    FlushBatch();
}

// Colours blended over clear texels hold colour x coverage.
void Unmultiply(uint32_t* pixels, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        const uint32_t p = pixels[k], a = p >> 24;
        if (a == 0) {
            pixels[k] = 0;
            continue;
        }
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t c = ((p >> shift) & 0xFF) * 255 + a / 2;
            out |= (c / a > 255 ? 255 : c / a) << shift;
        }
        pixels[k] = out;
    }
}

}  // namespace

int DrawnImage_Make(int width, int height, void (*draw)(const void*), const void* context)
{
    if (!TextureTable_SidesFit(width, height) || Render_IsNullDevice())
        return -1;
    const int id = TextureTable_Create(width, height);
    DeviceTexture* texture = TextureTable_Device(id);
    FlushBatch();
    if (texture == nullptr || !Render_PushRenderTarget()) {
        TextureTable_Free(id);
        return -1;
    }
    if (!Render_SetRenderTarget(0, texture)) {
        Render_PopRenderTarget();
        TextureTable_Free(id);
        return -1;
    }
    // Clears reach every slot with a target: the game's further targets
    // are set aside until the pop.
    for (int slot = 1; slot < Render_RenderTargetSlots(); ++slot)
        Render_SetRenderTarget(slot, nullptr);
    const Saved saved;
    UseShader(nullptr);
    SetPlane(width, height);
    RenderStateCache::SetRenderState(RS_ZENABLE, 0);
    RenderStateCache::SetRenderState(RS_ZWRITEENABLE, 0);
    RenderStateCache::SetRenderState(RS_ALPHATESTENABLE, 0);
    RenderStateCache::SetRenderState(RS_CULLMODE, kCullNone);
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 1);
    RenderStateCache::SetRenderState(RS_FOGENABLE, 0);
    RenderStateCache::SetRenderState(RS_LIGHTING, 0);
    RenderStateCache::SetRenderState(RS_STENCILENABLE, 0);
    // The new texture is cleared at once, inside a frame or not.
    Render_Device().Clear(0, 1.0f, 0, 7);
    Pass(kWriteColours, BLEND_SRCALPHA, draw, context);
    Pass(kWriteAlpha, BLEND_ONE, draw, context);
    Render_PopRenderTarget();
    saved.Restore();

    uint32_t* pixels = Render_ReadTexture(texture, 0, 0, width, height);
    if (pixels == nullptr) {
        TextureTable_Free(id);
        return -1;
    }
    Unmultiply(pixels, static_cast<size_t>(width) * static_cast<size_t>(height));
    TextureTable_WritePixels(id, 0, 0, width, height, pixels);
    std::free(pixels);
    return id;
}
