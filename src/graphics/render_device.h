// The device interface the renderer front end draws through. The front end
// keeps every state cache and batch; a device only carries out the calls.
// No platform types appear here: the OpenGL device and the test recorder
// implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/vector_matrix.h"
#include "graphics/vertex_kinds.h"

/// A texture owned by a device; the front end only passes it back.
struct DeviceTexture;
/// A game shader's program, vertex layout and static vertex buffer owned by
/// a device.
struct DeviceProgram;
struct DeviceVertexLayout;
struct DeviceVertexBuffer;
struct TranslatedShader;

/// A rectangle of a texture repeated in cells, each cell being a unit square
/// of texture coordinates: in each cell the part from (left, top) to
/// (right, bottom), in fractions of the cell, shows the texture from (u0,
/// v0) to (u1, v1), filtered and addressed as the sampler says, and the
/// rest of the cell draws nothing.
struct TextureTile {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};

/// A fixed-function light as the device sees it.
struct DeviceLight {
    bool point;  // false: directional
    float r, g, b;
    float x, y, z;  // direction or position
    float range;
};

class IRenderDevice {
public:
    virtual ~IRenderDevice() = default;

    /// Back-buffer size in pixels.
    virtual void GetBackBufferSize(int* width, int* height) const = 0;
    /// Rebuilds the back buffer at a new size (device reset); false on failure.
    virtual bool Reset(int width, int height, bool fullscreen) = 0;
    /// True when the device reports it must be reset before drawing.
    virtual bool NeedsReset() { return false; }
    virtual void BeginScene() = 0;
    virtual void EndScene() = 0;
    /// Shows the back buffer; false when refused.
    virtual bool Present() = 0;

    /// One render state by its cache index (0..32) with the cache's value.
    virtual void ApplyRenderState(int index, uint32_t value) = 0;
    /// One sampler state: kind 0 mag, 1 min filter (0 linear), 2 and 3
    /// address u and v (0 wrap).
    virtual void ApplySamplerState(int stage, int kind, uint32_t value) = 0;
    /// Matrix 0 view, 1 projection, 2 world (row-vector convention).
    virtual void SetTransform(int index, const Matrix& m) = 0;
    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual void SetTexture(int stage, DeviceTexture* texture) = 0;
    virtual void SetAmbient(uint32_t argb) = 0;
    virtual void SetLight(int index, const DeviceLight& light) = 0;
    virtual void EnableLight(int index, bool on) = 0;
    /// Draws `count` vertices of primitive `type` (PrimitiveType) and format
    /// `format` (VertexFormatKind).
    virtual void Draw(int type, int format, const void* vertices, int count) = 0;
    /// Clears the viewport: flags bit 0 colour (0xAARRGGBB), 1 depth, 2 stencil.
    virtual void Clear(uint32_t argb, float depth, uint32_t stencil, int flags) = 0;

    /// Copies a rectangle of the current target into `out` as 32-bit pixels
    /// with bytes blue, green, red, alpha, rows top first; false on failure.
    virtual bool ReadPixels(int x, int y, int width, int height, uint32_t* out) = 0;
    /// Texture from width x height pixels in the same byte order (null pixels
    /// leave it zeroed); null on failure.
    virtual DeviceTexture* CreateTexture(int width, int height, const uint32_t* pixels) = 0;
    virtual void FreeTexture(DeviceTexture* texture) = 0;
    virtual void GetTextureSize(DeviceTexture* texture, int* width, int* height) const = 0;

    /// Copies a rectangle of a texture into `out` (row length w), or from
    /// `pixels` (row length w) into it; the rectangle lies inside the texture.
    virtual bool ReadTexture(DeviceTexture* texture, int x, int y, int w, int h, uint32_t* out) = 0;
    virtual bool WriteTexture(DeviceTexture* texture, int x, int y, int w, int h, const uint32_t* pixels) = 0;
    /// Copies src (sx, sy, w, h) to dst (dx, dy); both rectangles lie inside.
    virtual bool CopyTexture(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int w, int h) = 0;
    /// Draws into `texture` from now on (null: the back buffer again for
    /// slot 0, nothing for the others); false when refused.
    virtual bool SetRenderTarget(int slot, DeviceTexture* texture)
    {
        (void)slot;
        return texture == nullptr;
    }
    /// Render-target slots the device draws into at once (slot 0 and up to
    /// three more). Clears reach every slot with a target; drawing without a
    /// shader writes slot 0 only.
    virtual int RenderTargetSlots() const { return 1; }
    /// Largest texture side the device allows, for textures and render
    /// targets alike; 0 when it reports none.
    virtual int MaxTextureSide() { return 0; }
    /// Presents wait for 0 or `interval` vertical blanks.
    virtual void SetPresentInterval(int interval) { (void)interval; }

    /// 1 table fog, 2 vertex fog, 0 none.
    virtual int FogSupport() const { return 1; }
    /// On: textured draws multiply texture and vertex colour; off: they show
    /// the texture alone.
    virtual void SetTextureBlending(bool on) { (void)on; }
    /// Whether the device can repeat a rectangle of a texture (SetTextureTile)
    /// under the current program.
    virtual bool SupportsTextureTiles() { return false; }
    /// From now on draws without a game shader read texture coordinates on
    /// the base stage as counts of repeats of `tile` (null: as given again).
    virtual void SetTextureTile(const TextureTile* tile) { (void)tile; }

    /// True when the device runs game shaders.
    virtual bool SupportsPrograms() const { return false; }
    /// Builds a game shader's program; null when refused (`error` gets why).
    virtual DeviceProgram* CreateProgram(const TranslatedShader& shader, std::string* error)
    {
        (void)shader;
        *error = "shaders are not supported by this device";
        return nullptr;
    }
    virtual void FreeProgram(DeviceProgram* program) { (void)program; }
    /// Draws with `program` from now on; null: the fixed-function stand-in.
    virtual void SetProgram(DeviceProgram* program) { (void)program; }
    /// Writes `bytes` bytes at `offset` of a stage's constant block (0 vertex,
    /// 1 fragment); they reach the program before its next draw.
    virtual void SetProgramConstants(DeviceProgram* program, int stage, uint32_t offset, const void* data, uint32_t bytes)
    {
        (void)program, (void)stage, (void)offset, (void)data, (void)bytes;
    }

    /// A layout of `count` elements with `stride` bytes per vertex; null when refused.
    virtual DeviceVertexLayout* CreateVertexLayout(const DeviceVertexElement* elements, int count, int stride)
    {
        (void)elements, (void)count, (void)stride;
        return nullptr;
    }
    virtual void FreeVertexLayout(DeviceVertexLayout* layout) { (void)layout; }
    /// Draws `count` vertices laid out by `layout`.
    virtual void DrawLayout(int type, DeviceVertexLayout* layout, const void* vertices, int count)
    {
        (void)type, (void)layout, (void)vertices, (void)count;
    }
    /// A vertex buffer kept on the device holding `bytes` bytes of `data`;
    /// null when refused.
    virtual DeviceVertexBuffer* CreateVertexBuffer(const void* data, size_t bytes)
    {
        (void)data, (void)bytes;
        return nullptr;
    }
    virtual void FreeVertexBuffer(DeviceVertexBuffer* buffer) { (void)buffer; }
    /// Draws `count` vertices of a device buffer laid out by `layout`, or by
    /// a fixed format (VertexFormatKind) when `layout` is null.
    virtual void DrawVertexBuffer(int type, DeviceVertexBuffer* buffer, DeviceVertexLayout* layout, int format, int count)
    {
        (void)type, (void)buffer, (void)layout, (void)format, (void)count;
    }
};

/// The device that stands in where there is no real one: before start-up,
/// after shut-down, and for a run on a machine where no GL context can be
/// made. It accepts every call and does nothing: it draws, creates and reads
/// nothing, its back buffer and textures are 0 x 0, it has no fog and runs
/// no shaders.
class CNullRenderDevice final : public IRenderDevice {
public:
    void GetBackBufferSize(int* width, int* height) const override { *width = *height = 0; }
    bool Reset(int, int, bool) override { return false; }
    void BeginScene() override {}
    void EndScene() override {}
    bool Present() override { return false; }

    void ApplyRenderState(int, uint32_t) override {}
    void ApplySamplerState(int, int, uint32_t) override {}
    void SetTransform(int, const Matrix&) override {}
    void SetViewport(int, int, int, int) override {}
    void SetTexture(int, DeviceTexture*) override {}
    void SetAmbient(uint32_t) override {}
    void SetLight(int, const DeviceLight&) override {}
    void EnableLight(int, bool) override {}
    void Draw(int, int, const void*, int) override {}
    void Clear(uint32_t, float, uint32_t, int) override {}

    bool ReadPixels(int, int, int, int, uint32_t*) override { return false; }
    DeviceTexture* CreateTexture(int, int, const uint32_t*) override { return nullptr; }
    void FreeTexture(DeviceTexture*) override {}
    void GetTextureSize(DeviceTexture*, int* width, int* height) const override { *width = *height = 0; }
    bool ReadTexture(DeviceTexture*, int, int, int, int, uint32_t*) override { return false; }
    bool WriteTexture(DeviceTexture*, int, int, int, int, const uint32_t*) override { return false; }
    bool CopyTexture(DeviceTexture*, int, int, DeviceTexture*, int, int, int, int) override { return false; }
    bool SetRenderTarget(int, DeviceTexture*) override { return false; }
    int FogSupport() const override { return 0; }
};

/// The device the front end draws through: the installed one, else the null
/// device. Callers use it without asking first whether there is one.
IRenderDevice& Render_Device();
/// Installs the device (null puts the null device back). The caller keeps
/// ownership.
void GR_SetDevice(IRenderDevice* device);
/// True when no device is installed and the null device stands in (graphics
/// start-up asks it before it makes one).
bool Render_IsNullDevice();
