// The device that stands in while no real one is installed: before start-up,
// after shut-down, and for a run on a machine where no GL context can be
// made. It draws nothing, creates nothing and reads nothing, so the front end
// calls its device without asking first whether there is one.
#pragma once

#include "graphics/render_device.h"

class CNullRenderDevice final : public IRenderDevice {
public:
    void GetBackBufferSize(int* width, int* height) const override;
    bool Reset(int width, int height, bool fullscreen) override;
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
    void GetTextureSize(DeviceTexture*, int* width, int* height) const override;
    bool ReadTexture(DeviceTexture*, int, int, int, int, uint32_t*) override { return false; }
    bool WriteTexture(DeviceTexture*, int, int, int, int, const uint32_t*) override { return false; }
    bool CopyTexture(DeviceTexture*, int, int, DeviceTexture*, int, int, int, int) override { return false; }
    bool SetRenderTarget(int, DeviceTexture*) override { return false; }
    int FogSupport() const override { return 0; }
};
