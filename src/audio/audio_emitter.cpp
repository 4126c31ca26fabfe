// Emitters, the listener, listener masks and the falloff model.
#include "audio/audio_emitter.h"

#include <memory>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "core/ds/ds_engine.h"

namespace {

// Holds the emitters, the one listener, the default mask and the falloff model. Most setters only
// store a value: CAudioListener::Apply and Audio_UpdateEmitters later push positions and
// velocities to the device, while falloff, pitch and master gain are also sent at once. Emitters
// are reached by index, and a freed one stays in its slot for reuse. A voice and its emitter point
// at each other, so both links have to be cut together.
std::unique_ptr<CAudioListener> s_listener;
std::vector<CAudioEmitter*> s_emitters;
int32_t s_defaultMask = 1;
int32_t s_falloffModel = 1;

// Checks that the engine is active, not that the emitter is: a freed emitter is still returned,
// which is why Audio_EmitterExists tests the flag itself.
CAudioEmitter* Live(int32_t index)
{
    if (!Audio_Active())
        return nullptr;
    return Audio_Emitter(index);
}

// A compressed or streamed sound counts as playing for as long as its voice is active, whatever
// the source reports. For other sounds the source decides, and a paused one still counts, so it
// stays on its emitter.
bool VoicePlaying(const CAudioVoice* v)
{
    if (!v->active)
        return false;
    CAudioSound* s = Audio_GetSound(v->soundId);
    if (s != nullptr && (s->compressed || s->streamed))
        return true;
    SourceState st = Audio_Device()->State(v->Source());
    return st == SourceState::Playing || st == SourceState::Paused;
}

}  // namespace

// Reuses the first slot that is empty or holds an inactive voice and grows the list only when
// there is none. The mask is copied here, so later changes to the emitter's mask do not reach this
// voice.
void CAudioEmitter::AddVoice(CAudioVoice* voice)
{
    voice->emitter = this;
    voice->listenerMask = listenerMask;
    for (CAudioVoice*& slot : voices)
        if (slot == nullptr || !slot->active) {
            slot = voice;
            return;
        }
    voices.push_back(voice);
}

// Clears the slot instead of erasing it, so the list does not shift under a loop walking it; loops
// over the voices must therefore expect null.
void CAudioEmitter::RemoveVoice(CAudioVoice* voice)
{
    for (CAudioVoice*& slot : voices)
        if (slot == voice)
            slot = nullptr;
    voice->emitter = nullptr;
}

void CAudioListener::Apply() const
{
    IAudioDevice* d = Audio_Device();
    if (d == nullptr)
        return;
    // Each setting is checked on its own, so the log names the one refused.
    d->SetListenerPosition(position);
    if (int32_t e = d->TakeError())
        Audio_Log("Error setting listener position %d\n", e);
    d->SetListenerVelocity(velocity);
    if (int32_t e = d->TakeError())
        Audio_Log("Error setting listener velocity %d\n", e);
    d->SetListenerOrientation(orientation);
    if (int32_t e = d->TakeError())
        Audio_Log("Error setting listener orientation %d\n", e);
}

CAudioListener* Audio_Listener() { return s_listener.get(); }

// An existing listener is kept with its settings when the engine starts again.
void Audio_CreateListener()
{
    if (s_listener == nullptr)
        s_listener = std::make_unique<CAudioListener>();
}

std::vector<CAudioEmitter*>& Audio_Emitters() { return s_emitters; }

// An index inside the list can still give null, since the list grows eight slots at a time and a
// slot is filled only when first used.
CAudioEmitter* Audio_Emitter(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(s_emitters.size()) ? s_emitters[index] : nullptr;
}

int32_t Audio_GetDefaultListenerMask() { return s_defaultMask; }

// Hands out the lowest slot not in use. On an empty list the first call makes eight slots and
// returns 0, the next seven calls return 1 to 7 if nothing is freed, and the ninth grows the list
// to 16 and returns 8. Returns -1 while the engine is inactive.
int32_t Audio_EmitterCreate()
{
    if (!Audio_Active())
        return -1;
    for (size_t i = 0; i < s_emitters.size(); ++i) {
        // The new emitter starts inactive, so the test below takes it at once.
        if (s_emitters[i] == nullptr) {
            s_emitters[i] = new CAudioEmitter();
            s_emitters[i]->listenerMask = s_defaultMask;
        }
        // A freed emitter is taken back with the settings it had.
        if (!s_emitters[i]->active) {
            s_emitters[i]->active = true;
            return static_cast<int32_t>(i);
        }
    }
    size_t first = s_emitters.size();
    s_emitters.resize(first + 8, nullptr);
    s_emitters[first] = new CAudioEmitter();
    s_emitters[first]->listenerMask = s_defaultMask;
    s_emitters[first]->active = true;
    return static_cast<int32_t>(first);
}

void Audio_EmitterFree(int32_t index)
{
    CAudioEmitter* e = Live(index);
    if (e == nullptr)
        return;
    // Voices already counting down to a stop, or without a source, are passed over.
    for (CAudioVoice* v : e->voices)
        if (v != nullptr && v->active && v->stopCountdown == 0 && v->sourceIndex >= 0)
            Audio_StopSound(v->voiceId);
    // Only the flag drops; the object and its index remain for Audio_EmitterCreate.
    e->active = false;
}

bool Audio_EmitterExists(int32_t index)
{
    CAudioEmitter* e = Live(index);
    return e != nullptr && e->active;
}

void Audio_EmitterSetPosition(int32_t index, float x, float y, float z)
{
    if (CAudioEmitter* e = Live(index)) {
        e->position[0] = x;
        e->position[1] = y;
        e->position[2] = z;
    }
}

void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z)
{
    if (CAudioEmitter* e = Live(index)) {
        e->velocity[0] = x;
        e->velocity[1] = y;
        e->velocity[2] = z;
    }
}

void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor)
{
    CAudioEmitter* e = Live(index);
    if (e == nullptr)
        return;
    e->reference = reference;
    e->maximum = maximum;
    e->factor = factor;
    IAudioDevice* d = Audio_Device();
    // Voices already playing took their falloff earlier, so they need the new values sent to their
    // sources.
    for (CAudioVoice* v : e->voices)
        if (v != nullptr && v->IsPlaying())
            d->SetFalloff(v->Source(), reference, maximum, factor);
    if (d->TakeError() != 0)
        Audio_Log("Error updating emitter\n");
}

// Negative and NaN gains are ignored. Nothing is sent here: Audio_Tick multiplies the emitter's
// gain into each of its voices every frame.
void Audio_EmitterSetGain(int32_t index, float gain)
{
    CAudioEmitter* e = Live(index);
    if (e != nullptr && gain >= 0)
        e->gain = gain;
}

float Audio_EmitterGetGain(int32_t index)
{
    CAudioEmitter* e = Live(index);
    return e != nullptr ? e->gain : 0.0f;
}

void Audio_EmitterSetPitch(int32_t index, float pitch)
{
    CAudioEmitter* e = Live(index);
    // Written as a negated comparison so that NaN is refused along with negative pitches.
    if (e == nullptr || !(pitch >= 0))
        return;
    e->pitch = pitch;
    for (CAudioVoice* v : e->voices) {
        if (v == nullptr || !v->active || v->stopCountdown != 0 || v->sourceIndex < 0)
            continue;
        // The source gets the product of both pitches: a sound at 1.5 on an emitter at 2 plays at
        // 3.
        if (CAudioSound* s = Audio_GetSound(v->soundId))
            Audio_Device()->SetPitch(v->Source(), s->pitch * pitch);
    }
}

float Audio_EmitterGetPitch(int32_t index)
{
    CAudioEmitter* e = Live(index);
    return e != nullptr ? e->pitch : 1.0f;
}

uint32_t Audio_EmitterGetListenerMask(int32_t index)
{
    CAudioEmitter* e = Live(index);
    return e != nullptr ? static_cast<uint32_t>(e->listenerMask) : 1u;
}

// Applies to voices added from now on; those already on the emitter keep the mask AddVoice gave
// them.
void Audio_EmitterSetListenerMask(int32_t index, int32_t mask)
{
    if (CAudioEmitter* e = Live(index))
        e->listenerMask = mask;
}

void Audio_UpdateEmitters()
{
    IAudioDevice* d = Audio_Device();
    for (CAudioEmitter* e : s_emitters) {
        if (e == nullptr || !e->active)
            continue;
        // Taken by reference, so that setting v to null empties the slot itself. That has to come
        // last, after the voice's own fields are reset through it.
        for (CAudioVoice*& v : e->voices) {
            if (v == nullptr)
                continue;
            if (VoicePlaying(v)) {
                d->SetPosition(v->Source(), e->position[0], e->position[1], e->position[2]);
                d->SetVelocity(v->Source(), e->velocity[0], e->velocity[1], e->velocity[2]);
                if (d->TakeError() != 0)
                    Audio_Log("Error updating emitter\n");
                continue;
            }
            v->active = false;
            v->stopCountdown = 0;
            v->stopPending = false;
            v->emitter = nullptr;
            v = nullptr;
        }
    }
}

void Audio_FreeEmitters()
{
    // The voices are not deleted here, so their back pointers must be cleared before the emitter
    // goes; VoiceGain would otherwise read freed memory.
    for (CAudioEmitter* e : s_emitters) {
        if (e != nullptr)
            for (CAudioVoice* v : e->voices)
                if (v != nullptr)
                    v->emitter = nullptr;
        delete e;
    }
    s_emitters.clear();
    s_listener.reset();
    s_defaultMask = 1;
    s_falloffModel = 1;
}

// ---- Listener -----------------------------------------------------------------

namespace {

// Index 0 is the only listener; another index or an inactive engine gives null, which the callers
// treat as nothing to do.
CAudioListener* ListenerAt(int32_t index) { return Audio_Active() && index == 0 ? s_listener.get() : nullptr; }

void Set3(float* dest, float x, float y, float z)
{
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
}

}  // namespace

// Stored only; the device hears of it when Audio_Tick next calls Apply.
void Audio_ListenerSetPosition(int32_t index, float x, float y, float z)
{
    if (CAudioListener* l = ListenerAt(index))
        Set3(l->position, x, y, z);
}

void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z)
{
    if (CAudioListener* l = ListenerAt(index))
        Set3(l->velocity, x, y, z);
}

void Audio_ListenerSetOrientation(int32_t index, const float values[6])
{
    if (CAudioListener* l = ListenerAt(index))
        for (int i = 0; i < 6; ++i)
            l->orientation[i] = values[i];
}

int32_t Audio_ListenerGetData(int32_t index)
{
    CAudioListener* l = ListenerAt(index);
    if (l == nullptr)
        return -1;
    const char* none = nullptr;
    // Each entry is a key, a number and a text, with a null text for numbers. The leading count
    // must match the entries that follow.
    return DsMap_CreateWithEntries(12, "x", double(l->position[0]), none, "y", double(l->position[1]), none, "z",
                                   double(l->position[2]), none, "vx", double(l->velocity[0]), none, "vy", double(l->velocity[1]),
                                   none, "vz", double(l->velocity[2]), none, "lookat_x", double(l->orientation[0]), none,
                                   "lookat_y", double(l->orientation[1]), none, "lookat_z", double(l->orientation[2]), none,
                                   "up_x", double(l->orientation[3]), none, "up_y", double(l->orientation[4]), none, "up_z",
                                   double(l->orientation[5]), none);
}

void Audio_SetMasterGain(int32_t index, float gain)
{
    CAudioListener* l = ListenerAt(index);
    if (l == nullptr)
        return;
    // Negative gain becomes silence. It is sent right away because Apply does not include the
    // gain.
    l->gain = gain < 0 ? 0 : gain;
    Audio_Device()->SetListenerGain(l->gain);
}

float Audio_GetMasterGain(int32_t index)
{
    CAudioListener* l = ListenerAt(index);
    return l != nullptr ? l->gain : 0.0f;
}

uint32_t Audio_GetListenerMask() { return static_cast<uint32_t>(s_defaultMask); }

// Sets the mask for emitters made later; existing ones, including freed ones taken back, keep
// theirs.
void Audio_SetListenerMask(int32_t mask)
{
    if (Audio_Active())
        s_defaultMask = mask;
}

int32_t Audio_GetListenerInfo(int32_t index)
{
    if (!Audio_Active() || index != 0)
        return -1;
    const char* none = nullptr;
    return DsMap_CreateWithEntries(3, "name", 0.0, "default", "mask", 1.0, none, "index", 0.0, none);
}

void Audio_SetFalloffModel(int32_t model)
{
    if (!Audio_Active())
        return;
    // An unknown model is logged and the current one stays in force.
    if (model < 0 || model > 6) {
        Audio_Log("Attempting to set audio falloff to unknown model\n");
        return;
    }
    s_falloffModel = model;
    Audio_Device()->SetDistanceModel(model);
}

int32_t Audio_GetFalloffModel() { return s_falloffModel; }
