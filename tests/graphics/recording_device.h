// A device that records what the front end sends it, for tests of batching,
// state caching and transforms without a GPU.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/render_device.h"

// Stands in for a graphics device by writing down the calls it gets, so that tests can inspect
// what the front end sent. State, texture and matrix calls update the current values, and a draw
// copies the states, the texture and its vertex bytes into a record, so later changes do not alter
// it. Tests set fields such as the size, fog or program support to steer the answers, then read
// the logs.
struct RecordedDraw {
    int type;
    int format;
    int count;
    DeviceTexture* texture;
    std::map<int, uint32_t> states;  // render states applied so far
    std::vector<uint8_t> bytes;
};

// Handles for programs, layouts and vertex buffers are creation numbers cast to pointers, counted
// from 1 so that null still means none. They must not be dereferenced.
class RecordingDevice : public IRenderDevice {
public:
    int width = 640, height = 480;
    int fog = 1;
    int maxSide = 0;  // largest texture side reported; 0: none
    bool needsReset = false;
    int resets = 0;
    std::vector<RecordedDraw> draws;
    // Holds the latest value per state, while stateLog keeps every call in order, repeats
    // included; a redundant state change shows only in the log.
    std::map<int, uint32_t> states;
    std::vector<std::pair<int, uint32_t>> stateLog;
    std::vector<std::pair<int, uint32_t>> samplerLog;
    std::vector<uint32_t> clears;
    // SetTransform does not check its index, which must be 0 to 2; entry 2 is the world matrix.
    Matrix transforms[3] = {};
    int viewport[4] = {};
    DeviceTexture* texture = nullptr;

    void GetBackBufferSize(int* w, int* h) const override { *w = width; *h = height; }
    // Takes over the new size and clears needsReset, so a front end that polls NeedsReset sees the
    // device recovered.
    bool Reset(int w, int h, bool) override { width = w; height = h; ++resets; needsReset = false; return true; }
    bool NeedsReset() override { return needsReset; }
    void BeginScene() override {}
    void EndScene() override {}
    bool Present() override { return true; }
    void ApplyRenderState(int index, uint32_t value) override
    {
        states[index] = value;
        stateLog.emplace_back(index, value);
    }
    // Stage and kind are packed into one key: stage 1, kind 2 is logged as 6. Keys stay distinct
    // as long as kind is below 4.
    void ApplySamplerState(int stage, int kind, uint32_t value) override { samplerLog.emplace_back(stage * 4 + kind, value); }
    void SetTransform(int index, const Matrix& m) override { transforms[index] = m; }
    void SetViewport(int x, int y, int w, int h) override
    {
        viewport[0] = x; viewport[1] = y; viewport[2] = w; viewport[3] = h;
    }
    // The stage is ignored, so the last texture set at any stage is the one a draw records.
    void SetTexture(int, DeviceTexture* t) override { texture = t; }
    void SetAmbient(uint32_t) override {}
    void SetLight(int, const DeviceLight&) override {}
    void EnableLight(int, bool) override {}
    void Draw(int type, int format, const void* vertices, int count) override
    {
        RecordedDraw d{type, format, count, texture, states, {}};
        const auto* p = static_cast<const uint8_t*>(vertices);
        // The format number doubles as the vertex size in bytes: 3 vertices of format 24 copy 72
        // bytes. Copying lets the caller reuse its vertex memory at once.
        d.bytes.assign(p, p + static_cast<size_t>(count) * format);
        draws.push_back(std::move(d));
    }
    void Clear(uint32_t argb, float, uint32_t, int) override { clears.push_back(argb); }
    bool ReadPixels(int, int, int w, int h, uint32_t* out) override
    {
        // Fills every pixel with 0x5A5A5A5A, a value tests can recognise as coming from this read.
        std::memset(out, 0x5A, static_cast<size_t>(w) * h * 4);
        return true;
    }
    // Textures asked for: their sides and the pixels given (none for null).
    struct MadeTexture {
        int width, height;
        std::vector<uint32_t> pixels;
    };
    std::vector<MadeTexture> made;
    DeviceTexture* CreateTexture(int w, int h, const uint32_t* pixels) override
    {
        made.push_back({w, h, {}});
        if (pixels != nullptr)
            made.back().pixels.assign(pixels, pixels + static_cast<size_t>(w) * h);
        // The request is recorded, but the caller always gets null, as if creation had failed.
        return nullptr;
    }
    void FreeTexture(DeviceTexture*) override {}
    // A handle of 0x00400020 reads as 64 x 32; a null one reads as 256 x 128.
    void GetTextureSize(DeviceTexture* t, int* w, int* h) const override
    {
        // Test textures encode their size in the handle: width << 16 | height.
        auto v = reinterpret_cast<uintptr_t>(t);
        *w = v != 0 ? static_cast<int>(v >> 16) : 256;
        *h = v != 0 ? static_cast<int>(v & 0xFFFF) : 128;
    }
    int FogSupport() const override { return fog; }
    int MaxTextureSide() override { return maxSide; }
    // Kind is 0 for a read, 1 for a write and 2 for a copy. A copy lists the destination corner
    // first and the source corner last.
    std::vector<std::vector<int>> textureOps;  // {kind, x, y, w, h[, sx, sy]}
    bool ReadTexture(DeviceTexture*, int x, int y, int w, int h, uint32_t* out) override
    {
        textureOps.push_back({0, x, y, w, h});
        // Reads give opaque white, whatever was written before.
        for (int i = 0; i < w * h; ++i)
            out[i] = 0xFFFFFFFFu;
        return true;
    }
    bool WriteTexture(DeviceTexture*, int x, int y, int w, int h, const uint32_t*) override
    {
        textureOps.push_back({1, x, y, w, h});
        return true;
    }
    bool CopyTexture(DeviceTexture*, int dx, int dy, DeviceTexture*, int sx, int sy, int w, int h) override
    {
        textureOps.push_back({2, dx, dy, w, h, sx, sy});
        return true;
    }

    // Game shader programs: each call in order, as "create", "free", "set <n>"
    // (n = creation number, 0 for none) and "constants <stage> <offset>" with
    // the bytes in `constantBytes`.
    bool programs = true;
    int programsMade = 0;
    std::vector<std::string> programLog;
    std::vector<std::vector<uint8_t>> constantBytes;
    bool SupportsPrograms() const override { return programs; }
    DeviceProgram* CreateProgram(const TranslatedShader&, std::string* error) override
    {
        if (!programs) {
            *error = "refused";
            return nullptr;
        }
        programLog.push_back("create");
        // The number grows with each creation and is not reused after a free, so "set 2" in the
        // log means the second program made.
        return reinterpret_cast<DeviceProgram*>(static_cast<uintptr_t>(++programsMade));
    }
    void FreeProgram(DeviceProgram*) override { programLog.push_back("free"); }
    void SetProgram(DeviceProgram* p) override { programLog.push_back("set " + std::to_string(reinterpret_cast<uintptr_t>(p))); }
    void SetProgramConstants(DeviceProgram*, int stage, uint32_t offset, const void* data, uint32_t bytes) override
    {
        programLog.push_back("constants " + std::to_string(stage) + " " + std::to_string(offset));
        const auto* b = static_cast<const uint8_t*>(data);
        // Entry n holds the bytes of the nth "constants" line, not of the nth line in programLog.
        constantBytes.emplace_back(b, b + bytes);
    }

    // Custom layouts (their stride) and device buffers (their bytes); draws
    // through either are recorded with format -stride (layout) or 1000 +
    // buffer number (device buffer).
    std::vector<int> layoutStrides;
    std::vector<std::vector<uint8_t>> deviceBuffers;
    std::vector<Matrix> bufferWorlds;  // the world matrix at each device-buffer draw
    DeviceVertexLayout* CreateVertexLayout(const DeviceVertexElement*, int, int stride) override
    {
        layoutStrides.push_back(stride);
        return reinterpret_cast<DeviceVertexLayout*>(static_cast<uintptr_t>(layoutStrides.size()));
    }
    void FreeVertexLayout(DeviceVertexLayout*) override {}
    void DrawLayout(int type, DeviceVertexLayout* layout, const void* vertices, int count) override
    {
        // Handle 1 is entry 0. A null handle wraps to a huge index, and at() throws instead of
        // reading a wrong stride.
        int stride = layoutStrides.at(reinterpret_cast<uintptr_t>(layout) - 1);
        // The minus sign tells layout draws from those made with a fixed format: a stride of 20 is
        // recorded as -20.
        RecordedDraw d{type, -stride, count, texture, states, {}};
        const auto* p = static_cast<const uint8_t*>(vertices);
        d.bytes.assign(p, p + static_cast<size_t>(count) * stride);
        draws.push_back(std::move(d));
    }
    DeviceVertexBuffer* CreateVertexBuffer(const void* data, size_t bytes) override
    {
        const auto* p = static_cast<const uint8_t*>(data);
        deviceBuffers.emplace_back(p, p + bytes);
        return reinterpret_cast<DeviceVertexBuffer*>(static_cast<uintptr_t>(deviceBuffers.size()));
    }
    // Empties the bytes but keeps the slot, so the numbers of other buffers stay valid. A draw
    // from a freed buffer records no bytes.
    void FreeVertexBuffer(DeviceVertexBuffer* b) override { deviceBuffers.at(reinterpret_cast<uintptr_t>(b) - 1).clear(); }
    void DrawVertexBuffer(int type, DeviceVertexBuffer* b, DeviceVertexLayout*, int, int count) override
    {
        RecordedDraw d{type, 1000 + static_cast<int>(reinterpret_cast<uintptr_t>(b)), count, texture, states, {}};
        // Copies the whole buffer, whatever the first vertex and count, so the bytes may cover
        // more vertices than count says.
        d.bytes = deviceBuffers.at(reinterpret_cast<uintptr_t>(b) - 1);
        draws.push_back(std::move(d));
        // Grows only with device-buffer draws, so its index differs from that in draws once other
        // draws are mixed in.
        bufferWorlds.push_back(transforms[2]);
    }

    // Views a draw's bytes as vertices of type V, which must match the layout they were sent in.
    // The index is not checked, and the pointer lasts only as long as the record.
    template <typename V>
    const V* Vertices(size_t draw) const { return reinterpret_cast<const V*>(draws[draw].bytes.data()); }
};
