// The sound record of every sound kind, the four registries and their id spaces.
#include "audio/audio_sound.h"

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_voice.h"
#include "audio/ogg_audio.h"

// Keeps the records of all sounds in four vectors inside one shared static object, and turns an id
// into a record by finding its range and subtracting the range's base. Voice ids are first
// translated to the id of the sound they play, then looked up the same way. Lengths are worked out
// on the first request and stored in the record. The registries own their records, so a pointer
// from Audio_GetSound is borrowed and dies with Audio_FreeSounds.
void CAudioSound::SetKind(int32_t kind)
{
    // Cleared first so that a second call keeps nothing from the first. Kind 0 then sets only
    // `streamed`, kind 5 sets `streamed` and `compressed`, and kind 101 leaves all three false.
    streamed = compressed = decompressAtLoad = false;
    if (kind < 100) {
        streamed = true;
        compressed = kind > 0;
    } else if (kind == 100) {
        streamed = compressed = true;
    } else if (kind == 102) {
        compressed = true;
    } else if (kind == 103) {
        decompressAtLoad = true;
    }
}

void CAudioSound::Free()
{
    IAudioDevice* d = Audio_Device();
    // The handle is zeroed below whether or not the device still knows it, so calling Free twice
    // deletes nothing twice.
    if (alBuffer != 0 && d != nullptr && d->IsBuffer(alBuffer))
        d->DeleteBuffer(alBuffer);
    alBuffer = 0;
    queueVoice = nullptr;
}

AudioSounds& Audio_Sounds()
{
    static AudioSounds sounds;
    return sounds;
}

namespace {

CAudioSound* Slot(std::vector<CAudioSound*>& list, int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[index] : nullptr;
}

void FreeList(std::vector<CAudioSound*>& list)
{
    for (CAudioSound*& s : list) {
        if (s != nullptr) {
            // CAudioSound has no destructor that releases its device buffer, so Free has to run
            // before the delete.
            s->Free();
            delete s;
        }
        s = nullptr;
    }
    list.clear();
}

}  // namespace

CAudioSound* Audio_GetSound(int32_t id)
{
    AudioSounds& s = Audio_Sounds();
    if (id < 0)
        return nullptr;
    // The ranges are tested in ascending order, so each test needs only an upper bound. Id 200003
    // fails the first two and becomes queues[3].
    if (id < AudioIdRange::BufferSounds)
        return Slot(s.assets, id);
    if (id < AudioIdRange::Queues)
        return Slot(s.bufferSounds, id - AudioIdRange::BufferSounds);
    if (id < AudioIdRange::Streams)
        return Slot(s.queues, id - AudioIdRange::Queues);
    if (id < AudioIdRange::Voices) {
        CAudioSound* r = Slot(s.streams, id - AudioIdRange::Streams);
        // A stream marked destroyed counts as missing even while its record still occupies the
        // slot.
        return r != nullptr && !r->destroyed ? r : nullptr;
    }
    return nullptr;
}

int32_t Audio_FindSound(const char* name)
{
    const std::vector<std::string>& names = Audio_Sounds().names;
    int32_t found = -1;
    // Runs to the end without stopping at a match, which is what makes the last duplicate win.
    // `names` and `assets` are read with the same index, so they must be kept in step.
    for (size_t i = 0; i < names.size(); ++i)
        if (Audio_Sounds().assets[i] != nullptr && names[i] == name)
            found = static_cast<int32_t>(i);
    return found;
}

const char* Audio_GetName(int32_t id)
{
    if (!Audio_Host().newAudio)
        return "<undefined>";
    if (id >= AudioIdRange::Voices) {
        CAudioVoice* v = Audio_FindVoice(id);
        // A voice that is not found gives -1, which fails the range test below and ends in
        // "<undefined>".
        id = v != nullptr ? v->soundId : -1;
    }
    AudioSounds& s = Audio_Sounds();
    if (id >= 0 && id < static_cast<int32_t>(s.assets.size()) && s.assets[id] != nullptr)
        return s.names[id].c_str();
    return "<undefined>";
}

float Audio_SoundLength(int32_t id)
{
    if (!Audio_Active())
        return -1;
    CAudioSound* s = nullptr;
    if (id >= AudioIdRange::Voices) {
        CAudioVoice* v = Audio_FindVoice(id);
        s = v != nullptr ? Audio_GetSound(v->soundId) : nullptr;
    } else {
        s = Audio_GetSound(id);
    }
    if (s == nullptr)
        return -1;
    // A negative length means it has not been measured yet; a known one is returned without asking
    // the device or the decoder.
    if (s->length < 0) {
        if (s->compressed || s->streamed) {
            Ogg_Audio().ReadInfo(s);
        } else if (s->alBuffer != 0) {
            AudioBufferInfo info;
            if (!Audio_Device()->BufferInfo(s->alBuffer, &info) || info.channels <= 0 || info.bits < 8 || info.frequency <= 0)
                return -1;
            // 176400 bytes of 16-bit stereo are 44100 frames, which at 44100 Hz last 1 second. The
            // checks above keep all three divisors from being zero.
            int32_t frames = info.size / info.channels / (info.bits / 8);
            s->length = static_cast<float>(frames) / static_cast<float>(info.frequency);
        }
    }
    return s->length;
}

void Audio_FreeSounds()
{
    AudioSounds& s = Audio_Sounds();
    FreeList(s.assets);
    // Cleared along with the assets, because Audio_FindSound uses positions in `names` to index
    // `assets`.
    s.names.clear();
    FreeList(s.bufferSounds);
    FreeList(s.queues);
    FreeList(s.streams);
}
