// Test fixture for pixel tests: an OpenGL device on a hidden window (the
// offscreen SDL driver under CTest) set up by graphics start-up, with one
// frame open; Pixels() reads the back buffer after flushing.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/transforms.h"
#include "platform/opengl/gl_device.h"

class GLFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

protected:
    static inline IRenderDevice* s_device = nullptr;

    static void SetUpTestSuite()
    {
        const char* error = nullptr;
        s_device = GLDevice_Create(nullptr, kWidth, kHeight, &error);
        if (s_device == nullptr)
            std::fprintf(stderr, "no OpenGL context: %s\n", error != nullptr ? error : "?");
    }
    static void TearDownTestSuite()
    {
        GR_SetDevice(nullptr);
        if (s_device != nullptr)
            GLDevice_Destroy(s_device);
        s_device = nullptr;
    }

    void SetUp() override
    {
        if (s_device == nullptr)
            GTEST_SKIP() << "no OpenGL context";
        GLDevice_MakeCurrent(s_device);
        GR_SetDevice(s_device);
        StartFrame();
    }

    /// Fresh start-up state and an open frame cleared to opaque black.
    void StartFrame()
    {
        GR_3D_Reset();
        GR_ResetDrawState();
        GR_SetCirclePrecision(24);
        GR_SetHalfPixelOffset(true);
        GR_Display() = DisplayState();
        GR_Display().clientWidth = kWidth;
        GR_Display().clientHeight = kHeight;
        ASSERT_TRUE(GR_D3D_Init(nullptr, kWidth, kHeight, 0));
        GR_State_SetInterpolation(false);
        GR_BeginFrame();
        GR_Clear(0xFF000000u);
    }
    void TearDown() override
    {
        if (s_device == nullptr)
            return;
        GR_EndFrame(false);
        GR_SetDevice(nullptr);
    }

    void RestartFrame()
    {
        GR_EndFrame(false);
        StartFrame();
    }

    /// The back buffer as 0xAARRGGBB pixels, rows top first.
    std::vector<uint32_t> Pixels()
    {
        FlushBatch();
        std::vector<uint32_t> out(kWidth * kHeight);
        EXPECT_TRUE(s_device->ReadPixels(0, 0, kWidth, kHeight, out.data()));
        return out;
    }
};
