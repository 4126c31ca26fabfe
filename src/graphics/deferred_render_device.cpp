// The deferring device: held state and texture pixels until the real device
// is needed, then the same state and textures on the real one.
#include "graphics/deferred_render_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/render_device.h"
#include "graphics/render_state.h"

namespace {

// The texture handle the front end gets: the real texture once there is
// one, else its size and pixels (empty: all zero).
struct HeldTexture {
    DeviceTexture* real = nullptr;
    int width = 0, height = 0;
    // Empty stands for a texture nobody has filled yet, so one created without pixels takes no
    // pixel memory until it is first read or written. Make() passes null for it instead of a block
    // of zeros.
    std::vector<uint32_t> pixels;

    // Fills in the zero pixels on first access. The result is one block of rows without padding,
    // so pixel (x, y) sits at y * width + x.
    uint32_t* Pixels()
    {
        if (pixels.empty())
            pixels.assign(static_cast<size_t>(width) * height, 0);
        return pixels.data();
    }
};

// A handle is the HeldTexture's own address under another type, so it must not reach the real
// device as it is; RealOf() translates it first.
HeldTexture* Held(DeviceTexture* t) { return reinterpret_cast<HeldTexture*>(t); }
DeviceTexture* Handle(HeldTexture* t) { return reinterpret_cast<DeviceTexture*>(t); }
DeviceTexture* RealOf(DeviceTexture* t) { return t != nullptr ? Held(t)->real : nullptr; }

// Copies a w x h rectangle between pixel rows of the given lengths.
void CopyRect(uint32_t* to, int toStride, const uint32_t* from, int fromStride, int w, int h)
{
    // The strides count pixels while memcpy counts bytes, hence w * 4. Source and target must not
    // overlap, and a height of zero or less copies nothing.
    for (int y = 0; y < h; ++y)
        std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride, w * 4u);
}

// Most calls follow one of three patterns, chosen by tried. State and texture calls keep their
// values here before the attempt and go to Current() after it. Calls that need a device go through
// Made(), which makes the attempt first. Calls that free or set programs, layouts and buffers do
// nothing before the attempt, because such objects come only through Made(). New held state also
// needs its own step in Make(), or it is lost when the device appears.
class CDeferredRenderDevice final : public IRenderDevice {
public:
    // The size is raised to at least 1 x 1, so a request for 0 x 480 is held as 1 x 480.
    CDeferredRenderDevice(int w, int h, const DeferredDeviceMaker& m) : maker(m), width(std::max(w, 1)), height(std::max(h, 1))
    {
        for (Matrix& matrix : matrices)
            Matrix_Identity(&matrix);
    }

    ~CDeferredRenderDevice() override
    {
        for (HeldTexture* t : textures) {
            if (t->real != nullptr)
                real->FreeTexture(t->real);
            delete t;
        }
        // Release comes last because the loop above still frees textures through the real device.
        if (real != nullptr && maker.release != nullptr)
            maker.release(real);
    }

    // Null both before the attempt and after a failed one; tried tells the two apart.
    IRenderDevice* real = nullptr;

    void GetBackBufferSize(int* w, int* h) const override
    {
        if (tried)
            return Current().GetBackBufferSize(w, h);
        *w = width;
        *h = height;
    }
    bool Reset(int w, int h, bool fullscreen) override
    {
        if (tried)
            return Current().Reset(w, h, fullscreen);
        // A refused size leaves the held one untouched.
        if (w <= 0 || h <= 0)
            return false;
        // With no device there is nothing to resize; the new size is what Make() will ask for.
        width = w;
        height = h;
        return true;
    }
    // Testing tried first lets this be polled without making the device.
    bool NeedsReset() override { return tried && Current().NeedsReset(); }
    void BeginScene() override
    {
        if (tried)
            Current().BeginScene();
    }
    void EndScene() override
    {
        if (tried)
            Current().EndScene();
    }
    // Nothing has been drawn before the device exists, so nothing is shown.
    bool Present() override { return tried ? Current().Present() : true; }

    void ApplyRenderState(int index, uint32_t value) override
    {
        if (tried)
            return Current().ApplyRenderState(index, value);
        if (index >= 0 && index < RENDER_STATE_COUNT) {
            states[index] = value;
            // The flag separates a state set to 0 from one never set. Make() sends on only the
            // flagged ones and leaves the others at the real device's own defaults.
            stateSet[index] = true;
        }
    }
    void ApplySamplerState(int stage, int kind, uint32_t value) override
    {
        if (tried)
            return Current().ApplySamplerState(stage, kind, value);
        if (stage >= 0 && stage < 8 && kind >= 0 && kind < 4) {
            // Four kinds per stage share one flat array: stage 2, kind 3 lands at 11, which Make()
            // splits again into 11 / 4 = 2 and 11 % 4 = 3.
            samplers[stage * 4 + kind] = value;
            samplerSet[stage * 4 + kind] = true;
        }
    }
    void SetTransform(int index, const Matrix& m) override
    {
        if (tried)
            return Current().SetTransform(index, m);
        if (index >= 0 && index < 3) {
            matrices[index] = m;
            matrixSet[index] = true;
        }
    }
    void SetViewport(int x, int y, int w, int h) override
    {
        if (tried)
            return Current().SetViewport(x, y, w, h);
        viewport[0] = x, viewport[1] = y, viewport[2] = w, viewport[3] = h;
        viewportSet = true;
    }
    void SetTexture(int stage, DeviceTexture* t) override
    {
        if (tried)
            return Current().SetTexture(stage, RealOf(t));
        // The handle is kept rather than the real texture, which does not exist yet; Make()
        // translates it once the textures are created. A null handle clears the stage.
        if (stage >= 0 && stage < 8)
            bound[stage] = t;
    }
    void SetAmbient(uint32_t argb) override
    {
        if (tried)
            return Current().SetAmbient(argb);
        ambient = argb;
        ambientSet = true;
    }
    void SetLight(int index, const DeviceLight& light) override
    {
        if (tried)
            return Current().SetLight(index, light);
        // The mask keeps the index inside the eight slots, so light 9 is held in slot 1.
        lights[index & 7] = light;
        lightSet[index & 7] = true;
    }
    void EnableLight(int index, bool on) override
    {
        if (tried)
            return Current().EnableLight(index, on);
        lightOn[index & 7] = on;
        lightOnSet[index & 7] = true;
    }
    void SetTextureBlending(bool on) override
    {
        if (tried)
            return Current().SetTextureBlending(on);
        blending = on;
        blendingSet = true;
    }
    void SetPresentInterval(int interval) override
    {
        if (tried)
            return Current().SetPresentInterval(interval);
        presentInterval = interval;
        intervalSet = true;
    }
    // Tiles are asked for right before a draw, which would make the device.
    bool SupportsTextureTiles() override { return Made().SupportsTextureTiles(); }
    void SetTextureTile(const TextureTile* tile) override { Made().SetTextureTile(tile); }
    int FogSupport() const override { return tried ? Current().FogSupport() : IRenderDevice::FogSupport(); }
    // Answered from the maker's promise, so that asking does not make the device.
    bool SupportsPrograms() const override { return tried ? Current().SupportsPrograms() : maker.programs; }

    void Draw(int type, int format, const void* vertices, int count) override { Made().Draw(type, format, vertices, count); }
    void Clear(uint32_t argb, float depth, uint32_t stencil, int flags) override { Made().Clear(argb, depth, stencil, flags); }
    bool ReadPixels(int x, int y, int w, int h, uint32_t* out) override { return Made().ReadPixels(x, y, w, h, out); }
    // The interface declares this const, yet the answer may require making the device, hence the
    // cast.
    int RenderTargetSlots() const override { return const_cast<CDeferredRenderDevice*>(this)->Made().RenderTargetSlots(); }
    // Only the real device knows its limit, so asking makes it.
    int MaxTextureSide() override { return Made().MaxTextureSide(); }
    bool SetRenderTarget(int slot, DeviceTexture* t) override
    {
        // Slot 0 without a target is the back buffer, where drawing already goes.
        if (!tried && slot == 0 && t == nullptr)
            return true;
        // Made() has to run before RealOf(t), because the attempt is what fills in the texture's
        // real pointer. Since C++17 the object expression is evaluated before the arguments.
        return Made().SetRenderTarget(slot, RealOf(t));
    }

    DeviceTexture* CreateTexture(int w, int h, const uint32_t* pixels) override
    {
        // Besides being meaningless, a negative size would turn into a huge count in the size_t
        // product below.
        if (w <= 0 || h <= 0)
            return nullptr;
        auto* t = new HeldTexture();
        t->width = w;
        t->height = h;
        if (tried) {
            t->real = Current().CreateTexture(w, h, pixels);
            if (t->real == nullptr) {
                delete t;
                return nullptr;
            }
        } else if (pixels != nullptr) {
            // The pixels are copied, so the caller's buffer need not outlive the call.
            t->pixels.assign(pixels, pixels + static_cast<size_t>(w) * h);
        }
        // The list owns the texture from here on: Make() uploads from it and the destructor frees
        // what is left in it.
        textures.push_back(t);
        return Handle(t);
    }
    void FreeTexture(DeviceTexture* handle) override
    {
        if (handle == nullptr)
            return;
        HeldTexture* t = Held(handle);
        if (t->real != nullptr)
            Current().FreeTexture(t->real);
        // Make() follows the bound handles, so one left behind here would lead it into freed
        // memory.
        for (DeviceTexture*& b : bound)
            if (b == handle)
                b = nullptr;
        // The handle must come from this device and not have been freed before: erasing at end()
        // is undefined.
        textures.erase(std::find(textures.begin(), textures.end(), t));
        delete t;
    }
    void GetTextureSize(DeviceTexture* handle, int* w, int* h) const override
    {
        *w = handle != nullptr ? Held(handle)->width : 0;
        *h = handle != nullptr ? Held(handle)->height : 0;
    }
    bool ReadTexture(DeviceTexture* handle, int x, int y, int w, int h, uint32_t* out) override
    {
        HeldTexture* t = Held(handle);
        if (tried)
            return Current().ReadTexture(t->real, x, y, w, h, out);
        // The rectangle must lie inside the texture. In a texture 64 wide, x = 3 and y = 2 start
        // at pixel 2 * 64 + 3 = 131. The output rows are packed, w pixels each.
        CopyRect(out, w, t->Pixels() + static_cast<size_t>(y) * t->width + x, t->width, w, h);
        return true;
    }
    bool WriteTexture(DeviceTexture* handle, int x, int y, int w, int h, const uint32_t* pixels) override
    {
        HeldTexture* t = Held(handle);
        if (tried)
            return Current().WriteTexture(t->real, x, y, w, h, pixels);
        CopyRect(t->Pixels() + static_cast<size_t>(y) * t->width + x, t->width, pixels, w, w, h);
        return true;
    }
    bool CopyTexture(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int w, int h) override
    {
        if (tried)
            return Current().CopyTexture(RealOf(dst), dx, dy, RealOf(src), sx, sy, w, h);
        // Through a scratch copy, so that a texture copied onto itself reads
        // its pixels as they were before.
        std::vector<uint32_t> scratch(static_cast<size_t>(w) * h);
        ReadTexture(src, sx, sy, w, h, scratch.data());
        return WriteTexture(dst, dx, dy, w, h, scratch.data());
    }

    DeviceProgram* CreateProgram(const TranslatedShader& shader, std::string* error) override
    {
        return Made().CreateProgram(shader, error);
    }
    void FreeProgram(DeviceProgram* program) override
    {
        if (tried)
            Current().FreeProgram(program);
    }
    // Programs only come from the real device, so none is set before it exists.
    void SetProgram(DeviceProgram* program) override
    {
        if (tried)
            Current().SetProgram(program);
    }
    void SetProgramConstants(DeviceProgram* program, int stage, uint32_t offset, const void* data, uint32_t bytes) override
    {
        if (tried)
            Current().SetProgramConstants(program, stage, offset, data, bytes);
    }
    DeviceVertexLayout* CreateVertexLayout(const DeviceVertexElement* elements, int count, int stride) override
    {
        return Made().CreateVertexLayout(elements, count, stride);
    }
    void FreeVertexLayout(DeviceVertexLayout* layout) override
    {
        if (tried)
            Current().FreeVertexLayout(layout);
    }
    void DrawLayout(int type, DeviceVertexLayout* layout, const void* vertices, int count) override
    {
        Made().DrawLayout(type, layout, vertices, count);
    }
    DeviceVertexBuffer* CreateVertexBuffer(const void* data, size_t bytes) override
    {
        return Made().CreateVertexBuffer(data, bytes);
    }
    void FreeVertexBuffer(DeviceVertexBuffer* buffer) override
    {
        if (tried)
            Current().FreeVertexBuffer(buffer);
    }
    void DrawVertexBuffer(int type, DeviceVertexBuffer* buffer, DeviceVertexLayout* layout, int format, int count) override
    {
        Made().DrawVertexBuffer(type, buffer, layout, format, count);
    }

private:
    DeferredDeviceMaker maker;
    // Set once in Make() and never cleared, so a failed attempt is not repeated.
    bool tried = false;
    // Takes the calls after an attempt that gave no device.
    CNullRenderDevice none;
    int width, height;
    std::vector<HeldTexture*> textures;
    uint32_t states[RENDER_STATE_COUNT] = {};
    bool stateSet[RENDER_STATE_COUNT] = {};
    uint32_t samplers[32] = {};
    bool samplerSet[32] = {};
    Matrix matrices[3];
    bool matrixSet[3] = {};
    int viewport[4] = {};
    bool viewportSet = false;
    // Handles owned by the textures list, not by this array.
    DeviceTexture* bound[8] = {};
    uint32_t ambient = 0;
    bool ambientSet = false;
    DeviceLight lights[8] = {};
    bool lightSet[8] = {};
    bool lightOn[8] = {};
    bool lightOnSet[8] = {};
    bool blending = true;
    bool blendingSet = false;
    int presentInterval = 0;
    bool intervalSet = false;

    // Meaningful only once tried is set; before that it would hand out the null device and the
    // call would be lost instead of held.
    IRenderDevice& Current() const
    {
        return real != nullptr ? *real : const_cast<CNullRenderDevice&>(none);
    }

    IRenderDevice& Made()
    {
        if (!tried)
            Make();
        return Current();
    }

    // Makes the real device and gives it the held textures and state; the
    // held pixels are dropped once uploaded.
    void Make()
    {
        // Set before the maker runs, so a call that comes back into this device meanwhile goes to
        // Current() and does not start a second attempt.
        tried = true;
        std::string error;
        real = maker.make != nullptr ? maker.make(width, height, &error) : nullptr;
        // Guarantees that a failure reaches the made callback with a reason, also when there is no
        // make function.
        if (real == nullptr && error.empty())
            error = "no device";
        for (HeldTexture* t : textures) {
            if (real != nullptr)
                t->real = real->CreateTexture(t->width, t->height, t->pixels.empty() ? nullptr : t->pixels.data());
            // Swapping with an empty vector gives the memory back, whereas clear() would keep the
            // capacity.
            std::vector<uint32_t>().swap(t->pixels);
        }
        // This follows the texture loop because binding needs the real textures created there.
        if (real != nullptr) {
            for (int i = 0; i < RENDER_STATE_COUNT; ++i)
                if (stateSet[i])
                    real->ApplyRenderState(i, states[i]);
            for (int i = 0; i < 32; ++i)
                if (samplerSet[i])
                    real->ApplySamplerState(i / 4, i % 4, samplers[i]);
            for (int i = 0; i < 3; ++i)
                if (matrixSet[i])
                    real->SetTransform(i, matrices[i]);
            if (viewportSet)
                real->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
            for (int stage = 0; stage < 8; ++stage)
                if (bound[stage] != nullptr)
                    real->SetTexture(stage, RealOf(bound[stage]));
            if (ambientSet)
                real->SetAmbient(ambient);
            for (int i = 0; i < 8; ++i) {
                if (lightSet[i])
                    real->SetLight(i, lights[i]);
                if (lightOnSet[i])
                    real->EnableLight(i, lightOn[i]);
            }
            if (blendingSet)
                real->SetTextureBlending(blending);
            if (intervalSet)
                real->SetPresentInterval(presentInterval);
        }
        // Called after the replay, so the callback receives a device that already has the held
        // textures and state.
        if (maker.made != nullptr)
            maker.made(real, error);
    }
};

}  // namespace

// The caller owns the result and gives it back through DeferredDevice_Destroy().
IRenderDevice* DeferredDevice_Create(int width, int height, const DeferredDeviceMaker& maker)
{
    return new CDeferredRenderDevice(width, height, maker);
}

void DeferredDevice_Destroy(IRenderDevice* device)
{
    // The cast is unchecked, so the device must come from DeferredDevice_Create(); null is
    // allowed, as deleting null does nothing.
    delete static_cast<CDeferredRenderDevice*>(device);
}

IRenderDevice* DeferredDevice_Real(IRenderDevice* device)
{
    return static_cast<CDeferredRenderDevice*>(device)->real;
}
