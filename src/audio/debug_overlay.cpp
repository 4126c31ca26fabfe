/*
 * Switches the overlay's two audio views and builds their text rows. The setters overwrite one
 * shared switch word, so choosing one view turns the other off; the sync setter also stores the
 * group index in Ogg_Audio(), which Audio_DebugSyncRows reads back. Neither row builder looks at
 * the switches, so the caller decides which rows to ask for.
 */
#include "audio/debug_overlay.h"

#include <cstdio>

#include "audio/audio_device.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/ogg_audio.h"
#include "audio/sync_group.h"
#include "base/overlay_flags.h"

namespace {
constexpr uint32_t kSourceView = 0x10, kSyncView = 0x20;
}

// Both replace the whole overlay switch word (the frame-rate line and the
// banner go too).
void Audio_SetDebug(bool on) { Overlay_Flags() = on ? kSourceView : 0; }

void Audio_SetSyncGroupDebug(int32_t group)
{
    Overlay_Flags() = group == -1 ? 0 : kSyncView;
    Ogg_Audio().syncDebugGroup = group;
}

int32_t Audio_DebugFlags() { return static_cast<int32_t>(Overlay_Flags() & (kSourceView | kSyncView)); }

std::vector<std::string> Audio_DebugSourceRows()
{
    std::vector<std::string> rows;
    IAudioDevice* d = Audio_Device();
    if (d == nullptr)
        return rows;
    for (uint32_t s : Audio_Voices().sources) {
        if (d->State(s) != SourceState::Playing)
            continue;
        char line[160];
        // The gain is printed as a whole number scaled by 65536, so 0.5 shows as 32768; the sample
        // offset is in hexadecimal.
        std::snprintf(line, sizeof line, "%u %d %d %d %08x", s, d->ProcessedCount(s), d->QueuedCount(s),
                      static_cast<int32_t>(d->GetGain(s) * 65536), static_cast<uint32_t>(d->SampleOffset(s)));
        rows.emplace_back(line);
    }
    return rows;
}

std::vector<std::string> Audio_DebugSyncRows()
{
    std::vector<std::string> rows;
    int32_t index = Ogg_Audio().syncDebugGroup;
    CSyncGroup* g = Audio_SyncGroup(index);
    if (g == nullptr)
        return rows;
    char line[512];
    std::snprintf(line, sizeof line, "Audio Sync Debug %d, %d channels, %d fails", index, g->MemberCount(), g->Underruns());
    rows.emplace_back(line);
    for (int32_t i = 0; i < g->MemberCount(); ++i) {
        SOggChannel* c = g->Member(i);
        CAudioSound* s = c->pending;
        long long total = static_cast<long long>(c->totalSamples);
        // The submitted count keeps growing past the track's end, so the remainder gives the place
        // within it: 100000 submitted of 44100 total gives 11800. A total of 0 would divide by
        // zero, hence the test.
        long long at = total > 0 ? static_cast<long long>(g->SubmittedSamples()) % total : 0;
        std::snprintf(line, sizeof line, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                      s != nullptr ? s->fileName.c_str() : "NULL", 0LL, s != nullptr ? s->channels : 1,
                      s != nullptr && s->sampleRate > 0 ? s->sampleRate : 44100, total, at);
        rows.emplace_back(line);
    }
    return rows;
}
