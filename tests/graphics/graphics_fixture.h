// Test fixture: a recording device installed as the renderer's device, with
// the render-state cache, batch, draw state and 3D mode reset around each test.
#pragma once

#include <gtest/gtest.h>

#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_state.h"
#include "graphics/transforms.h"
#include "recording_device.h"

class RecordingFixture : public ::testing::Test {
protected:
    RecordingDevice device;

    void SetUp() override
    {
        GR_SetDevice(&device);
        GR_3D_Reset();
        RenderStateCache::Reset();
        GR_ResetDrawState();
        GR_SetCirclePrecision(24);
        GR_SetHalfPixelOffset(true);
        GR_RememberViewport(0, 0, 640, 480);
        FlushBatch();
        GR_Display().frameDepth = 1;
        device.draws.clear();
        device.stateLog.clear();
        device.samplerLog.clear();
    }
    void TearDown() override
    {
        FlushBatch();
        ResetBatchesForFrame();
        GR_Display().frameDepth = 0;
        GR_SetDevice(nullptr);
    }
};
