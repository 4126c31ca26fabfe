// The overlay's parts that live with the run: the pointer (the cursor scaled
// from the back buffer to the current room, or to its first view's port when
// that view shows) and the audio source view's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "graphics/batch.h"
#include "graphics/recording_device.h"
#include "graphics/render_device.h"
#include "graphics/text/debug_font.h"
#include "input/input_state.h"
#include "platform/null/audio_null.h"
#include "run/audio_overlay.h"
#include "run/overlay_pointer.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

class OverlayRunTest : public ::testing::Test {
protected:
    RecordingDevice device;
    CRoom room;
    void SetUp() override
    {
        device.width = 320;
        device.height = 240;
        GR_SetDevice(&device);
        room.width = 640;
        room.height = 480;
        // a release left by an earlier test would read as a click
        IO_Frame().mouse[0].released[0] = 0;
    }
    void TearDown() override
    {
        Run_SetCurrentRoom(nullptr, -1);
        GR_SetDevice(nullptr);
        IO_Frame().mouseX = IO_Frame().mouseY = 0;
        IO_Frame().mouse[0].released[0] = 0;
    }
};

TEST_F(OverlayRunTest, CursorIsScaledToTheRoomOrItsFirstView)
{
    IO_Frame().mouseX = 100;
    IO_Frame().mouseY = 60;
    const struct {
        const char* what;
        bool inRoom, views, visible;
        int x, y;
    } cases[] = {
        {"no room: back-buffer pixels", false, false, false, 100, 60},
        {"room without views: room size", true, false, true, 200, 120},
        {"first view shown: its port", true, true, true, 50, 30},
        {"first view hidden: room size", true, true, false, 200, 120},
    };
    for (const auto& c : cases) {
        room.viewsEnabled = c.views;
        room.views[0].visible = c.visible;
        room.views[0].wport = 160;
        room.views[0].hport = 120;
        Run_SetCurrentRoom(c.inRoom ? &room : nullptr, c.inRoom ? 0 : -1);
        int x = -1, y = -1;
        EXPECT_FALSE(OverlayPointer_Read(&x, &y)) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
    // A release of the left button is the click.
    IO_Frame().mouse[0].released[0] = 1;
    int x = 0, y = 0;
    EXPECT_TRUE(OverlayPointer_Read(&x, &y));
}

// One playing source: its number at x 10, y 100, then the columns after
// widths of "MMMMMMMM" + 10, "MMMMMMMM", "MMM", "MMM" and "MMMMM", each
// in white; its gain 65536 among them.
TEST_F(OverlayRunTest, AudioSourceViewPlacesItsColumns)
{
    AudioHost& host = Audio_Host();
    host.noAudio = false;
    host.newAudio = true;
    Audio_SetDevice(AudioNull_Create());
    Audio_Init();
    auto* sound = new CAudioSound();
    std::vector<int16_t> pcm(4410);
    sound->alBuffer = Audio_Device()->GenBuffer();
    Audio_Device()->BufferData(sound->alBuffer, SampleFormat::Mono16, pcm.data(), static_cast<int32_t>(pcm.size() * 2), 44100);
    Audio_Sounds().assets.push_back(sound);
    Audio_Sounds().names.push_back("snd");
    ASSERT_GE(Audio_PlaySimpleSound(static_cast<int32_t>(Audio_Sounds().assets.size() - 1), 1, false), 0);

    AudioOverlay_DrawSources();
    FlushBatch();
    std::vector<float> whiteLefts, redLefts, boxLefts;  // quads of the text, the queue's boxes
    for (const RecordedDraw& d : device.draws) {
        const auto* v = reinterpret_cast<const VertexPosColourUV*>(d.bytes.data());
        if (d.type == PRIM_TRIANGLESTRIP) {
            if (v[0].colour == 0xFFFFFFFFu)
                boxLefts.push_back(v[0].x);
            continue;
        }
        for (int i = 0; i + 5 < d.count; i += 6) {
            EXPECT_EQ(v[i].y, 100.0f);
            (v[i].colour == 0xFFFFFFFFu ? whiteLefts : redLefts).push_back(v[i].x);
        }
    }
    float narrow = static_cast<float>(DebugFont_TextWidth("MMM", 3));
    float middle = static_cast<float>(DebugFont_TextWidth("MMMMM", 5));
    float wide = static_cast<float>(DebugFont_TextWidth("MMMMMMMM", 8));
    float x = 10.0f;
    std::vector<float> columns = {x};
    for (float step : {wide + 10.0f, wide, narrow, narrow, middle, wide}) {
        x += step;
        columns.push_back(x);
    }
    for (size_t i = 0; i + 1 < columns.size(); ++i)
        EXPECT_NE(std::find(whiteLefts.begin(), whiteLefts.end(), columns[i]), whiteLefts.end()) << "column " << i;
    // The queue: one white box per queued buffer from the last column, each
    // labelled in red with its index.
    int32_t queued = Audio_Device()->QueuedCount(Audio_Voices().voices[0]->Source());
    ASSERT_GE(queued, 1);  // the null device queues the playing buffer
    ASSERT_EQ(boxLefts.size(), static_cast<size_t>(queued));
    for (int32_t i = 0; i < queued; ++i) {
        EXPECT_EQ(boxLefts[i], columns.back() + 105.0f * static_cast<float>(i));
        EXPECT_EQ(redLefts[i], boxLefts[i]);
    }
    device.draws.clear();
    DebugFont_Free();
    Audio_Shutdown();
    Audio_SetDevice(nullptr);
}

}  // namespace
