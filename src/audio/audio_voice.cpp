// Voices on the source pool: choosing, starting, stopping, pausing and gains.
#include "audio/audio_voice.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_device.h"
#include "audio/audio_emitter.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_queue.h"
#include "audio/audio_sound.h"
#include "audio/ogg_audio.h"

// Plays sounds on a fixed pool of device sources, with each voice tied to one source by index. A
// play call checks the sound with Playable, gets a voice from Audio_AllocVoice, stamps it with a
// new id in FillVoice, sets up the source and hands both to Audio_StartVoice. Plain PCM plays
// directly on the source, while streamed or compressed sounds go through the Ogg worker channel of
// the same index. Later calls accept a sound id or a voice id, told apart by AudioIdRange::Voices.
// Audio_CreateSources has to run first, as it fills the source list and sets the voice limit.
AudioVoices& Audio_Voices()
{
    static AudioVoices v;
    return v;
}

// Includes the device test, so code behind this check may use Dev() without testing it for null.
bool Audio_Active() { return !Audio_Host().noAudio && Audio_Host().newAudio && Audio_Device() != nullptr; }

// Returns 0 both when there is no error and when there is no device. A null context only shortens
// the log line.
int32_t Audio_CheckALError(const char* context)
{
    IAudioDevice* d = Audio_Device();
    int32_t e = d != nullptr ? d->TakeError() : 0;
    if (e != 0) {
        if (context != nullptr)
            Audio_Log("OpenAL error: %d (%s)\n", e, context);
        else
            Audio_Log("OpenAL error: %d\n", e);
    }
    return e;
}

namespace {

// Compressed sounds count as well, even when `streamed` is false, since they too are played by the
// Ogg workers.
bool IsStreamedSound(const CAudioSound* s) { return s != nullptr && (s->compressed || s->streamed); }

IAudioDevice* Dev() { return Audio_Device(); }

void FillVoice(CAudioVoice* v, int32_t soundId, bool loop, float priority)
{
    // Each play takes a fresh id, so an id handed out for an earlier sound on this same voice
    // object stops matching.
    v->voiceId = Audio_Voices().nextVoiceId++;
    v->soundId = soundId;
    v->gain = 1;
    v->fadeFrames = 0;
    v->loop = loop;
    v->priority = priority;
}

// Applies `f` to the voice of a voice id, or to every voice of a sound id.
template <class F>
void ForVoices(int32_t id, F f)
{
    if (id >= AudioIdRange::Voices) {
        if (CAudioVoice* v = Audio_FindVoice(id))
            f(v);
        return;
    }
    // A voice keeps its last soundId after finishing, so `f` can receive inactive voices and must
    // cope with them, as Pause and Resume do.
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->soundId == id)
            f(v);
}

template <class F>
bool AnyVoice(int32_t id, F test)
{
    // `test` receives null when the voice id is not found, so it has to check for that itself.
    if (id >= AudioIdRange::Voices)
        return test(Audio_FindVoice(id));
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->soundId == id && test(v))
            return true;
    return false;
}

// The checks every play operation starts with: true with the sound in `out`
// when it may play; otherwise false with the operation's result in `refused`
// (-1 without the engine, 0 for a missing sound, `unloaded` for a sound of a
// group that is not loaded).
bool Playable(int32_t soundId, int32_t unloaded, CAudioSound** out, int32_t* refused)
{
    *refused = -1;
    if (!Audio_Active())
        return false;
    CAudioSound* s = Audio_GetSound(soundId);
    if (s == nullptr) {
        Audio_Log("Error: no sound exists for soundid %d\n", soundId);
        *refused = 0;
        return false;
    }
    if (!AudioGroup_IsLoaded(s->audioGroup)) {
        Audio_Log("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), s->audioGroup);
        *refused = unloaded;
        return false;
    }
    *out = s;
    return true;
}

}  // namespace

// ---- Pool ---------------------------------------------------------------------

uint32_t CAudioVoice::Source() const
{
    const std::vector<uint32_t>& s = Audio_Voices().sources;
    // Gives 0 for an index outside the list, which is the case for every voice once the sources
    // have been cleared.
    return sourceIndex >= 0 && sourceIndex < static_cast<int32_t>(s.size()) ? s[sourceIndex] : 0;
}

void Audio_CreateSources(int32_t count)
{
    AudioVoices& p = Audio_Voices();
    IAudioDevice* d = Dev();
    p.sources.assign(count, 0);
    if (d == nullptr || !d->GenSources(count, p.sources.data()))
        Audio_Log("Error creating audio sources %d\n", count);
    // The workers get the same count as the source list because a voice's sourceIndex also selects
    // its Ogg channel.
    Ogg_Audio().Init(4, count);
    p.voiceLimit = count;
    Audio_CheckALError("Audio_CreateSources");
}

void Audio_DestroySources()
{
    AudioVoices& p = Audio_Voices();
    IAudioDevice* d = Dev();
    if (d != nullptr && !p.sources.empty()) {
        for (uint32_t s : p.sources)
            d->SetBuffer(s, 0);
        d->DeleteSources(static_cast<int32_t>(p.sources.size()), p.sources.data());
    }
    p.sources.clear();
    for (CAudioVoice* v : p.voices) {
        if (v->emitter != nullptr)
            v->emitter->RemoveVoice(v);
        // Emitters and queue records hold plain pointers to voices. Both are cleared before the
        // delete, or they would point at freed memory.
        for (CAudioSound* q : Audio_Sounds().queues)
            if (q != nullptr && q->queueVoice == v)
                q->queueVoice = nullptr;
        delete v;
    }
    p.voices.clear();
}

void Audio_SetChannelCount(int32_t n)
{
    if (!Audio_Active())
        return;
    n = std::max(n, 2);
    // Rounds up to a multiple of 4: a request for 1 is raised to 2 and becomes 4, 5 becomes 8, and
    // 8 stays 8.
    n = (n + 3) / 4 * 4;
    // An unchanged count returns early, so sounds already playing are not cut off.
    if (n == static_cast<int32_t>(Audio_Voices().sources.size()))
        return;
    Audio_Log("Audio setting channel count to %d\n", n);
    // The order matters: stopping needs the workers and sources still there, and the workers are
    // shut down before the sources they feed are deleted. The voices are deleted too, so earlier
    // voice ids no longer resolve.
    Audio_StopAll(true);
    Ogg_Audio().Shutdown();
    Audio_DestroySources();
    Audio_CreateSources(n);
}

// ---- Allocation ---------------------------------------------------------------

CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority)
{
    // Candidates are tried in order: the play queue's own voice, a free or finished one, a new one
    // while under the limit, then a stolen one. The result may still carry the old sound's data,
    // so callers fill it in before starting it. Null means there was nothing to take.
    if (Audio_Host().noAudio || Dev() == nullptr)
        return nullptr;
    CAudioSound* sound = Audio_GetSound(soundId);
    bool newStreamed = IsStreamedSound(sound);
    // A queue's buffers sit on the source of one particular voice, so the queue must get that
    // voice back rather than another one.
    if (sound != nullptr && sound->isPlayQueue)
        if (CAudioVoice* v = Audio_FindVoiceBySound(soundId))
            return v;
    AudioVoices& p = Audio_Voices();
    for (CAudioVoice* v : p.voices) {
        // Skipped even when inactive: the source still holds a queue's buffers, which another
        // sound would disturb.
        if (Audio_IsQueueId(v->soundId) && Dev()->QueuedCount(v->Source()) > 0)
            continue;
        if (!v->active)
            return v;
        if (!v->streamed) {
            // A plain sound that ran out is only noticed by asking the source. Finish then
            // detaches its emitter and buffer before the voice is reused. A paused source does not
            // qualify.
            SourceState s = Dev()->State(v->Source());
            if (s == SourceState::Stopped || s == SourceState::Initial) {
                v->Finish();
                return v;
            }
        } else if (v->stopPending && newStreamed && v->stopCountdown == 0) {
            // An immediate stop leaves a streamed voice active and still linked to its emitter,
            // because Stop returns before Finish. The link is therefore cut here, before another
            // streamed sound takes the voice over.
            if (v->emitter != nullptr)
                v->emitter->RemoveVoice(v);
            v->emitter = nullptr;
            return v;
        }
    }
    if (static_cast<int32_t>(p.voices.size()) < p.voiceLimit) {
        auto* v = new CAudioVoice();
        // The voice's place in the list is also its source index. This stays one to one because
        // voices are never removed singly, only all together in Audio_DestroySources.
        v->sourceIndex = static_cast<int32_t>(p.voices.size());
        v->listenerMask = Audio_GetDefaultListenerMask();
        p.voices.push_back(v);
        return v;
    }
    // Steal the lowest priority below the new one; the earlier voice wins a
    // tie, and a streamed voice only goes to another streamed sound.
    CAudioVoice* chosen = nullptr;
    for (CAudioVoice* v : p.voices) {
        // With priorities 5, 3 and 3, a new sound of priority 4 takes the second voice, while one
        // of priority 3 gets none, since equal priority is not enough. Voices stopped softly have
        // a hugely negative priority and so go first.
        if (v->priority >= priority || (v->streamed && !newStreamed))
            continue;
        if (chosen == nullptr || v->priority < chosen->priority)
            chosen = v;
    }
    if (chosen != nullptr)
        chosen->Stop(true);
    return chosen;
}

// ---- Play ---------------------------------------------------------------------

CAudioVoice* Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice)
{
    IAudioDevice* d = Dev();
    uint32_t src = voice->Source();
    bool ok = false;
    if (sound->isPlayQueue) {
        // No buffer is attached here: a queue's buffers are placed on the source separately, and
        // setting one would replace them.
        d->Play(src);
        ok = true;
    } else if (IsStreamedSound(sound)) {
        // Must precede PlaySound, which works from the resolved sound record. A result of -1 from
        // PlaySound means the channel did not start.
        Ogg_ResolvePath(sound);
        ok = Ogg_Audio().PlaySound(voice->sourceIndex, sound, voice->loop, sound->startOffset, voice->listenerMask, -1) != -1;
    } else if (sound->alBuffer != 0) {
        d->SetBuffer(src, sound->alBuffer);
        if (d->TakeError() != 0)
            Audio_Log("Error setting sample buffer\n");
        d->SetLooping(src, voice->loop);
        // Set after the buffer is attached and before Play, so playback begins at the offset
        // instead of jumping to it.
        if (sound->startOffset > 0) {
            d->SetSecOffset(src, sound->startOffset);
            Audio_CheckALError("set track position offset failed");
        }
        d->Play(src);
        ok = true;
    }
    if (!ok)
        return nullptr;
    // The flags change only after a successful start, so a failed start never marks a voice
    // active. `streamed` is stored because Stop and SetPaused use it to choose between the worker
    // and the source.
    voice->stopPending = false;
    voice->streamed = IsStreamedSound(sound);
    voice->active = true;
    return voice;
}

int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, bool loop)
{
    CAudioSound* sound = nullptr;
    int32_t refused = 0;
    if (!Playable(soundId, -1, &sound, &refused))
        return refused;
    CAudioVoice* v = Audio_AllocVoice(soundId, priority);
    // Audio_AllocVoice returns the queue's existing voice, which may already be playing. This must
    // be tested before FillVoice, which would replace the id the script holds.
    if (v != nullptr && sound->isPlayQueue && Dev()->State(v->Source()) == SourceState::Playing)
        return -1;
    if (v == nullptr)
        return -1;
    // Collects an error left by earlier calls, so that the check after the start is not blamed for
    // it.
    if (Dev()->TakeError() != 0)
        Audio_Log("Error before playing sample %d\n", soundId);
    FillVoice(v, soundId, loop, priority);
    v->listenerMask = Audio_GetDefaultListenerMask();
    uint32_t src = v->Source();
    IAudioDevice* d = Dev();
    d->SetMaxDistance(src, 100000);
    d->SetGain(src, sound->gain);
    d->SetPitch(src, sound->pitch);
    // The source may last have played a placed sound. Making it relative to the listener and
    // putting it at the origin at rest removes panning, distance falloff and Doppler shift.
    d->SetRelative(src, true);
    d->SetPosition(src, 0, 0, 0);
    d->SetVelocity(src, 0, 0, 0);
    // A voice that could not start reports failure rather than an id that
    // names nothing.
    if (Audio_StartVoice(sound, v) == nullptr)
        return -1;
    if (d->TakeError() != 0)
        Audio_Log("Error playing simple sound %d\n", soundId);
    return v->voiceId;
}

namespace {

// Starts a sound on a new voice placed in the world as `place` says: its
// position, velocity and falloff, with its gain and pitch as factors on the
// sound's. A game's emitter (`onEmitter`) keeps the voice; the point of
// audio_play_sound_at is a stand-in that no one keeps, and there device
// errors are logged before and after the source is placed.
int32_t PlayPlaced(int32_t soundId, bool loop, float priority, CAudioEmitter& place, bool onEmitter)
{
    CAudioSound* sound = nullptr;
    int32_t refused = 0;
    // A sound from an unloaded group gives 0 here, whereas Audio_PlaySimpleSound returns -1 for
    // it.
    if (!Playable(soundId, 0, &sound, &refused))
        return refused;
    CAudioVoice* v = Audio_AllocVoice(soundId, priority);
    if (v == nullptr)
        return -1;
    FillVoice(v, soundId, loop, priority);
    IAudioDevice* d = Dev();
    if (onEmitter)
        place.AddVoice(v);
    else if (d->TakeError() != 0)
        Audio_Log("Error prior to playing sample\n");
    uint32_t src = v->Source();
    // Positions are world coordinates here, so this has to undo the listener-relative mode a
    // simple sound may have left on the source.
    d->SetRelative(src, false);
    // Factors multiply: a sound gain of 0.5 on an emitter with gain 0.5 plays at 0.25.
    d->SetGain(src, sound->gain * place.gain);
    d->SetPitch(src, place.pitch * sound->pitch);
    d->SetFalloff(src, place.reference, place.maximum, place.factor);
    d->SetPosition(src, place.position[0], place.position[1], place.position[2]);
    d->SetVelocity(src, place.velocity[0], place.velocity[1], place.velocity[2]);
    if (!onEmitter && d->TakeError() != 0)
        Audio_Log("Error updating sample position\n");
    // The voice joined the emitter before the start, so a failure has to take it out again.
    if (Audio_StartVoice(sound, v) == nullptr) {
        if (onEmitter)
            place.RemoveVoice(v);
        return -1;
    }
    return v->voiceId;
}

}  // namespace

int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor, bool loop,
                          float priority)
{
    CAudioEmitter point;  // gain and pitch 1, at rest
    point.position[0] = x;
    point.position[1] = y;
    point.position[2] = z;
    point.reference = reference;
    point.maximum = maximum;
    point.factor = factor;
    // `point` lives on this stack frame. Passing false keeps the voice from being added to it, so
    // no pointer to it outlasts the call.
    return PlayPlaced(soundId, loop, priority, point, false);
}

int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, bool loop, float priority)
{
    if (!Audio_Active())
        return -1;
    IAudioDevice* d = Dev();
    if (d->TakeError() != 0)
        Audio_Log("Error prior to playing sample 2 %d\n", soundId);
    if (emitterIndex < 0 || emitterIndex >= static_cast<int32_t>(Audio_Emitters().size()))
        return -1;
    CAudioEmitter* e = Audio_Emitter(emitterIndex);
    if (e == nullptr || !e->active) {
        Audio_Log("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    int32_t id = PlayPlaced(soundId, loop, priority, *e, true);
    // Both 0 and -1 are refusals from PlayPlaced, so only a positive result is a started voice.
    if (id > 0 && d->TakeError() != 0)
        Audio_Log("Error playing sample %d\n", soundId);
    return id;
}

// ---- Voice operations ---------------------------------------------------------

void CAudioVoice::Stop(bool immediate)
{
    // A play queue's voice passes even when inactive, so that an immediate stop still reaches
    // Finish and gives back its buffers.
    if (Audio_Host().noAudio || Dev() == nullptr || (!active && !Audio_IsQueueId(soundId)))
        return;
    if (immediate) {
        stopPending = true;
        // The worker owns playback here, so the voice stays active with stopPending set, and
        // Finish is not called from this path.
        if (streamed) {
            Ogg_Audio().StopSound(sourceIndex);
            return;
        }
        // The source must be stopped before Finish, because OpenAL refuses to change the buffer of
        // a playing source.
        Dev()->Stop(Source());
        if (int32_t e = Dev()->TakeError())
            Audio_Log("Error stopping sound %d error code %d\n", soundId, e);
        Finish();
        return;
    }
    // The soft stop leaves the source running but silent. The countdown hides the voice from
    // lookups by id, and the very low priority makes it the first to be stolen. A repeated call
    // finds the countdown set and does nothing.
    if (stopCountdown == 0) {
        stopCountdown = 1;
        gain = 0;
        priority = -1000000000.0f;
        Dev()->SetGain(Source(), 0);
    }
}

void CAudioVoice::Finish()
{
    active = false;
    stopCountdown = 0;
    stopPending = false;
    if (emitter != nullptr)
        emitter->RemoveVoice(this);
    emitter = nullptr;
    // Comes before the buffer is cleared below, since clearing it drops the source's whole queue
    // and nothing would be left to unqueue.
    if (Audio_IsQueueId(soundId))
        Audio_UnqueueProcessed(this, soundId, true);
    if (Dev() != nullptr)
        Dev()->SetBuffer(Source(), 0);
}

// Pauses a playing source or resumes a paused one; a streamed voice goes
// through its worker channel.
void CAudioVoice::SetPaused(bool paused)
{
    if (!active || Audio_GetSound(soundId) == nullptr)
        return;
    if (streamed) {
        Ogg_Audio().SetPaused(sourceIndex, paused);
        return;
    }
    // The state must match: Play on a stopped source would restart the sound from the beginning,
    // and only a playing source can be paused.
    if (Dev()->State(Source()) != (paused ? SourceState::Playing : SourceState::Paused))
        return;
    if (paused)
        Dev()->Pause(Source());
    else
        Dev()->Play(Source());
    if (int32_t e = Dev()->TakeError())
        Audio_Log(paused ? "Error pausing sound %d error code %d\n" : "Error resuming sound %d error code %d\n", soundId, e);
}

void CAudioVoice::Pause() { SetPaused(true); }

void CAudioVoice::Resume() { SetPaused(false); }

bool CAudioVoice::IsPlaying() const
{
    if (!active)
        return false;
    // An active worker-fed voice counts as playing without asking the source. For plain sounds,
    // paused counts as playing too.
    if (IsStreamedSound(Audio_GetSound(soundId)))
        return true;
    SourceState s = Dev()->State(Source());
    return s == SourceState::Playing || s == SourceState::Paused;
}

bool CAudioVoice::IsPaused() const { return active && Dev()->State(Source()) == SourceState::Paused; }

void Audio_StopSound(int32_t id)
{
    if (!Audio_Active())
        return;
    if (id >= AudioIdRange::Voices) {
        if (CAudioVoice* v = Audio_FindVoice(id))
            v->Stop(false);
        return;
    }
    // Given a sound id, stops all of its voices softly but leaves alone those already told to stop
    // at once.
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->soundId == id && !v->stopPending)
            v->Stop(false);
}

void Audio_StopAll(bool immediate)
{
    if (Audio_Device() == nullptr)
        return;
    for (CAudioVoice* v : Audio_Voices().voices)
        v->Stop(immediate);
}

void Audio_PauseSound(int32_t id)
{
    if (Audio_Active())
        ForVoices(id, [](CAudioVoice* v) { v->Pause(); });
}

void Audio_ResumeSound(int32_t id)
{
    if (Audio_Active())
        ForVoices(id, [](CAudioVoice* v) { v->Resume(); });
}

void Audio_PauseAll()
{
    if (Audio_Active())
        for (CAudioVoice* v : Audio_Voices().voices)
            v->Pause();
}

void Audio_ResumeAll()
{
    if (Audio_Active())
        for (CAudioVoice* v : Audio_Voices().voices)
            v->Resume();
}

// ---- Queries ------------------------------------------------------------------

CAudioVoice* Audio_FindVoice(int32_t voiceId)
{
    // A voice with a running countdown is not found although it is still active, so its id goes
    // dead as soon as a soft stop is asked for.
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->active && v->voiceId == voiceId && v->stopCountdown == 0)
            return v;
    return nullptr;
}

CAudioVoice* Audio_FindVoiceBySound(int32_t soundId)
{
    // Unlike Audio_FindVoice this does not require `active`, which lets a play queue find its
    // voice before it starts or after it has finished.
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->stopCountdown == 0 && v->soundId == soundId)
            return v;
    return nullptr;
}

bool Audio_IsPlaying(int32_t id)
{
    return Audio_Active() && AnyVoice(id, [](CAudioVoice* v) { return v != nullptr && v->IsPlaying(); });
}

bool Audio_IsPaused(int32_t id)
{
    return Audio_Active() && AnyVoice(id, [](CAudioVoice* v) { return v != nullptr && v->IsPaused(); });
}

bool Audio_Exists(int32_t id)
{
    if (!Audio_Active())
        return false;
    if (id >= AudioIdRange::Voices) {
        CAudioVoice* v = Audio_FindVoice(id);
        return v != nullptr && v->IsPlaying();
    }
    // Below the voice range only package assets can exist here; buffer sounds, queues and streams
    // report false.
    const std::vector<CAudioSound*>& a = Audio_Sounds().assets;
    return id >= 0 && id < static_cast<int32_t>(a.size()) && a[id] != nullptr;
}

int32_t Audio_GetType(int32_t id)
{
    if (Audio_Host().noAudio)
        return -1;
    CAudioSound* s = Audio_GetSound(id);
    if (s == nullptr)
        return -1;
    // Looks at `streamed` alone, so a sound that is only compressed gives 0 even though the
    // workers play it.
    return s->streamed ? 1 : 0;
}

// ---- Pitch, position, masks ---------------------------------------------------

void Audio_SoundSetPitch(int32_t id, float pitch)
{
    if (!Audio_Active())
        return;
    // Keeps the pitch positive and bounded: 0 becomes 0.0039 and 500 becomes 256.
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (id < AudioIdRange::Voices) {
        CAudioSound* s = Audio_GetSound(id);
        if (s == nullptr)
            return;
        // Stored for later plays, then applied to running voices with the same product PlayPlaced
        // uses: pitch 2 on an emitter of pitch 1.5 gives 3.
        s->pitch = pitch;
        for (CAudioVoice* v : Audio_Voices().voices)
            if (v->active && v->soundId == id && v->stopCountdown == 0)
                Dev()->SetPitch(v->Source(), v->emitter != nullptr ? pitch * v->emitter->pitch : pitch);
        return;
    }
    if (CAudioVoice* v = Audio_FindVoice(id)) {
        v->pitch = pitch;
        Dev()->SetPitch(v->Source(), pitch);
    }
}

float Audio_SoundGetPitch(int32_t id)
{
    if (!Audio_Active())
        return 1;
    if (id < AudioIdRange::Voices) {
        CAudioSound* s = Audio_GetSound(id);
        return s != nullptr ? s->pitch : 1.0f;
    }
    CAudioVoice* v = Audio_FindVoice(id);
    return v != nullptr ? v->pitch : 1.0f;
}

void Audio_SoundSetTrackPosition(int32_t id, float seconds)
{
    if (!Audio_Active())
        return;
    if (seconds < 0)
        seconds = 0;
    // Queue ids also lie below the voice range, so they have to be turned away before the next
    // test.
    if (Audio_IsQueueId(id)) {
        Audio_Log("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id >= 0 && id < AudioIdRange::Voices) {
        CAudioSound* s = Audio_GetSound(id);
        // For a sound id this only moves where later plays begin; running voices are not moved. A
        // position at or past the end is ignored, and so is any position while the length is
        // unknown, as -1 is never larger.
        if (s != nullptr && seconds < Audio_SoundLength(id))
            s->startOffset = seconds;
        return;
    }
    CAudioVoice* v = Audio_FindVoice(id);
    if (v == nullptr)
        return;
    if (v->streamed) {
        Ogg_Audio().SetPosition(v->sourceIndex, seconds);
    } else if (v->IsPlaying()) {
        Dev()->SetSecOffset(v->Source(), seconds);
        Audio_CheckALError("Set track position failed");
    }
}

float Audio_GetTrackPos(int32_t id)
{
    if (!Audio_Active())
        return 0;
    CAudioVoice* v = nullptr;
    if (id < AudioIdRange::Voices && !Audio_IsQueueId(id)) {
        CAudioSound* s = Audio_GetSound(id);
        // A sound id reports its stored start offset, not the progress of a voice playing it.
        return s != nullptr ? s->startOffset : 0.0f;
    }
    // Scripts hold a queue by its sound id, so its voice is found through that id.
    v = Audio_IsQueueId(id) ? Audio_FindVoiceBySound(id) : Audio_FindVoice(id);
    CAudioSound* s = v != nullptr ? Audio_GetSound(v->soundId) : nullptr;
    if (s == nullptr)
        return 0;
    if (!v->streamed)
        return Dev()->SecOffset(v->Source());
    if (v->stopPending)
        return 0;
    // The rate divides the sample count below, so it is read from the file if not yet known.
    if (s->sampleRate <= 0)
        Ogg_Audio().ReadInfo(s);
    int32_t offset = Dev()->SampleOffset(v->Source());
    Audio_CheckALError("Audio_GetTrackPos");
    SOggChannel* c = Ogg_Audio().FindChannel(v->sourceIndex, v->channelGroup);
    if (c == nullptr || s->sampleRate <= 0)
        return 0;
    // Frames in one streaming buffer, at two bytes per sample and channel; the channel count is
    // raised to 1 to avoid dividing by zero.
    int32_t perBuffer = kOggHalf / (std::max(s->channels, 1) * 2);
    // The source's offset covers only the buffers still queued on it, so those already played are
    // added. With 11025 frames per buffer, 3 played, an offset of 11025, 44100 Hz and a start at 2
    // seconds, the position is 3 seconds.
    float pos = static_cast<float>(perBuffer * c->buffersPlayed + offset) / static_cast<float>(s->sampleRate) + c->startPosition;
    // With a length of 10, a position of 23 becomes 3 on a looping voice and 10 otherwise.
    if (s->length > 0 && pos > s->length)
        pos = v->loop ? std::fmod(pos, s->length) : s->length;
    return pos;
}

uint32_t Audio_SoundGetListenerMask(int32_t id)
{
    // Masks belong to voices, so a sound id, like a voice that is not found, yields the mask 1.
    CAudioVoice* v = id >= AudioIdRange::Voices ? Audio_FindVoice(id) : nullptr;
    return v != nullptr ? static_cast<uint32_t>(v->listenerMask) : 1u;
}

void Audio_SoundSetListenerMask(int32_t id, int32_t mask)
{
    if (id < AudioIdRange::Voices)
        return;
    if (CAudioVoice* v = Audio_FindVoice(id))
        v->listenerMask = mask;
}
