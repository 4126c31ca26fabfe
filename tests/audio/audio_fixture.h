// A running audio engine on the null device, with a frame rate and an event
// sink the tests control.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_emitter.h"
#include "audio/audio_engine.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "base/game_timing.h"
#include "core/ds/ds_engine.h"
#include "core/hook_table.h"
#include "platform/null/audio_null.h"

/// One posted event: its sub-type and the map's entries as text.
struct PostedEvent {
    int32_t subType;
    int32_t map;
};

inline std::vector<PostedEvent>& Posted()
{
    static std::vector<PostedEvent> events;
    return events;
}

inline int32_t& TestFrameRate()
{
    static int32_t rate = 60;
    return rate;
}

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioHost& h = Audio_Host();
        h.noAudio = false;
        h.newAudio = true;
        Hooks_Set(g_AudioHostHooks, &AudioHostHooks::postEvent,
                  [](int32_t map, int32_t, int32_t subType) { Posted().push_back({subType, map}); }, "audio host");
        // Fades count in the game's steps per second: here a room speed.
        TestFrameRate() = 60;
        Game_SetRoomSpeed(&TestFrameRate());
        Posted().clear();
        Audio_SetDevice(MakeDevice());
        Audio_Init();
    }
    void TearDown() override
    {
        // Posted maps are the event queue's to destroy; here the test's.
        for (const PostedEvent& e : Posted())
            DsMap_Destroy(e.map);
        Posted().clear();
        for (int32_t m : maps)
            DsMap_Destroy(m);
        maps.clear();
        Audio_Shutdown();
        AudioGroup_Free();
        Audio_SetDevice(nullptr);
    }
    virtual std::unique_ptr<IAudioDevice> MakeDevice() { return AudioNull_Create(); }
    /// Keeps a map a test made for destruction at the end.
    int32_t Keep(int32_t map)
    {
        maps.push_back(map);
        return map;
    }
    std::vector<int32_t> maps;

    /// A new asset holding `seconds` of 16-bit mono silence at 44100 Hz.
    int32_t AddBufferAsset(float seconds = 1.0f, const char* name = "snd")
    {
        auto* s = new CAudioSound();
        std::vector<int16_t> pcm(static_cast<size_t>(44100 * seconds));
        s->alBuffer = Audio_Device()->GenBuffer();
        Audio_Device()->BufferData(s->alBuffer, SampleFormat::Mono16, pcm.data(), static_cast<int32_t>(pcm.size() * 2), 44100);
        Audio_Sounds().assets.push_back(s);
        Audio_Sounds().names.push_back(name);
        return static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    }
    /// An asset decoded by the workers (never started in these tests).
    int32_t AddStreamedAsset()
    {
        auto* s = new CAudioSound();
        s->compressed = true;
        Audio_Sounds().assets.push_back(s);
        Audio_Sounds().names.push_back("streamed");
        return static_cast<int32_t>(Audio_Sounds().assets.size() - 1);
    }
    static NullSourceView Source(const CAudioVoice* v)
    {
        NullSourceView view;
        AudioNull_Source(v->Source(), &view);
        return view;
    }
    static CAudioVoice* Voice(int32_t voiceId)
    {
        for (CAudioVoice* v : Audio_Voices().voices)
            if (v->voiceId == voiceId)
                return v;
        return nullptr;
    }
};

/// A real value of a map entry (NaN when missing).
double MapReal(int32_t map, const char* key);
/// A string value of a map entry ("" when missing).
std::string MapString(int32_t map, const char* key);
