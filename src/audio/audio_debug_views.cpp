// The audio views of the debug overlay: per-source state and one sync group.
#include "audio/audio_debug_views.h"

#include <cstdio>

#include "audio/audio_device.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/ogg_audio.h"
#include "audio/sync_group.h"
#include "base/overlay_flags.h"

namespace {
// Switches the two audio views on and off and collects what they show; the drawing is done by the
// reader of the returned data. The setters write the shared overlay word, and the sync view also
// keeps its group index in the Ogg audio state. Audio_DebugSources and Audio_DebugSync each take a
// fresh snapshot of the device and return it by value.
constexpr uint32_t kSourceView = 0x10, kSyncView = 0x20;
}

// Both replace the whole overlay switch word (the frame-rate line and the
// banner go too).
void Audio_SetDebug(bool on) { Overlay_Flags() = on ? kSourceView : 0; }

void Audio_SetSyncGroupDebug(int32_t group)
{
    // The word is replaced, so choosing a group also ends the source view. The -1 is stored as
    // well, which makes Audio_DebugSync return a view that is not live.
    Overlay_Flags() = group == -1 ? 0 : kSyncView;
    Ogg_Audio().syncDebugGroup = group;
}

int32_t Audio_DebugFlags() { return static_cast<int32_t>(Overlay_Flags() & (kSourceView | kSyncView)); }

std::vector<AudioDebugSource> Audio_DebugSources()
{
    std::vector<AudioDebugSource> rows;
    IAudioDevice* d = Audio_Device();
    if (d == nullptr)
        return rows;
    for (uint32_t s : Audio_Voices().sources) {
        if (d->State(s) != SourceState::Playing)
            continue;
        AudioDebugSource row;
        row.source = s;
        row.buffer = d->AttachedBuffer(s);
        row.processed = d->ProcessedCount(s);
        row.queued = d->QueuedCount(s);
        // Fixed point with 16 fraction bits: a gain of 0.5 becomes 32768.
        row.gain = static_cast<int32_t>(d->GetGain(s) * 65536);
        row.sampleOffset = static_cast<uint32_t>(d->SampleOffset(s));
        AudioBufferInfo info;
        // Converts the frame offset to bytes as a percentage of the buffer: 22050 frames of 16-bit
        // stereo in 176400 bytes give 50. The size test also guards the division, and the 64-bit
        // product keeps long sounds from overflowing.
        if (row.buffer != 0 && d->BufferInfo(row.buffer, &info) && info.size > 0)
            row.marker = static_cast<int32_t>(static_cast<int64_t>(row.sampleOffset) * 100 * (info.bits / 8) *
                                              info.channels / info.size);
        rows.push_back(row);
    }
    return rows;
}

AudioDebugSync Audio_DebugSync()
{
    AudioDebugSync view;
    int32_t index = Ogg_Audio().syncDebugGroup;
    CSyncGroup* g = index == -1 ? nullptr : Audio_SyncGroup(index);
    if (g == nullptr)
        return view;
    view.live = true;
    char line[512];
    std::snprintf(line, sizeof line, "Audio Sync Debug %d, %d channels, %d fails", index, g->MemberCount(), g->Underruns());
    view.title = line;
    // A rate and channel count nothing has measured yet are read from the
    // sound's header (a streamed sound whose file was not found is left:
    // the view would log its absence every frame).
    for (int32_t i = 0; i < g->MemberCount(); ++i) {
        CAudioSound* s = g->Member(i)->pending;
        if (s != nullptr && s->sampleRate <= 0 && (!s->streamed || !s->resolvedPath.empty()))
            Ogg_Audio().ReadInfo(s);
    }
    IAudioDevice* d = Audio_Device();
    // Without a device or a group source this stays Playing, so the rows keep their gain colours.
    SourceState state = SourceState::Playing;
    if (d != nullptr && g->Source() != 0) {
        view.queued = d->QueuedCount(g->Source());
        const CAudioSound* first = g->MemberCount() > 0 ? g->Member(0)->pending : nullptr;
        int32_t channels = first != nullptr ? first->channels : 1;
        // Counts two bytes a sample against 16384 bytes: 2048 stereo frames give 50.
        view.marker = static_cast<int32_t>(static_cast<int64_t>(d->SampleOffset(g->Source())) * 100 * 2 * channels / 16384);
        state = d->State(g->Source());
    }
    for (int32_t i = 0; i < g->MemberCount(); ++i) {
        SOggChannel* c = g->Member(i);
        CAudioSound* s = c->pending;
        long long total = static_cast<long long>(c->totalSamples);
        // Wraps the group's shared position by this member's own length: 250000 submitted of
        // 100000 gives 50000. An unknown length of 0 must not reach the modulo.
        long long at = total > 0 ? static_cast<long long>(g->SubmittedSamples()) % total : 0;
        std::snprintf(line, sizeof line, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                      s != nullptr ? s->fileName.c_str() : "NULL", 0LL, s != nullptr ? s->channels : 1,
                      s != nullptr && s->sampleRate > 0 ? s->sampleRate : 44100, total, at);
        view.rows.emplace_back(line);
        // Green is audible, red nearly silent. The group source's state then overrides this for
        // every row: yellow initial, blue paused, magenta stopped.
        uint32_t colour = s != nullptr && s->gain > 0.01f ? 0xFF00FF00u : 0xFF0000FFu;
        if (state == SourceState::Initial)
            colour = 0xff00ffffu;
        else if (state == SourceState::Paused)
            colour = 0xffff0000u;
        else if (state == SourceState::Stopped)
            colour = 0xffff00ffu;
        view.colours.push_back(colour);
    }
    return view;
}
