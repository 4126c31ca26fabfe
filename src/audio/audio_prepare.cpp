// Turning sound assets (WAVE, Ogg, MP3) into device buffers at load or first play.
#include "audio/audio_prepare.h"

#include "audio/audio_device.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/ogg_decoder.h"
#include "audio/wave_image.h"

// Turns a sound's stored bytes into a device buffer, chosen by the sound's flags.
// Audio_PrepareSound picks the route, through Audio_BufferFromWave or DecompressOgg, and stores
// the result in alBuffer, where 0 means no buffer. Audio_Prepare does this for group 0 on the
// caller's thread, while AudioGroup_PrepareSounds does it for one group on that group's loader
// thread and publishes the progress.
uint32_t Audio_BufferFromWave(const uint8_t* image, uint32_t length)
{
    IAudioDevice* d = Audio_Device();
    WaveImage w;
    std::string error;
    if (d == nullptr || !Wave_Parse(image, length, &w, &error))
        return 0;
    uint32_t b = d->GenBuffer();
    if (b == 0)
        return 0;
    // A failed upload gives the new buffer back to the device, so the caller gets 0 and has
    // nothing to free.
    if (!d->BufferData(b, w.format, w.pcm, static_cast<int32_t>(w.bytes), w.rate) || d->TakeError() != 0) {
        d->DeleteBuffer(b);
        return 0;
    }
    return b;
}

namespace {

// A device buffer of decoded 16-bit PCM, or 0.
uint32_t BufferFromPcm(const std::vector<uint8_t>& pcm, int32_t channels, int32_t rate, const char* context)
{
    // The device is not tested here; the caller does that before it decodes.
    IAudioDevice* d = Audio_Device();
    uint32_t b = d->GenBuffer();
    if (b == 0)
        return 0;
    d->BufferData(b, channels == 1 ? SampleFormat::Mono16 : SampleFormat::Stereo16, pcm.data(), static_cast<int32_t>(pcm.size()),
                  rate);
    Audio_CheckALError(context);
    return b;
}

}  // namespace

uint32_t Audio_BufferFromOgg(const uint8_t* data, uint32_t length, const char* name)
{
    if (Audio_Device() == nullptr || data == nullptr || length == 0)
        return 0;
    std::vector<uint8_t> pcm;
    int32_t channels = 0, rate = 0;
    std::string error;
    if (!Ogg_DecodeAll(data, length, &pcm, &channels, &rate, &error)) {
        Audio_Log("%s for %s\n", error.c_str(), name);
        return 0;
    }
    return BufferFromPcm(pcm, channels, rate, "DecompressOgg: alBufferData");
}

uint32_t DecompressOgg(CAudioSound* sound)
{
    if (Audio_Device() == nullptr || sound->sampleData == nullptr || sound->sampleLength == 0)
        return 0;
    Audio_Log("Decoding ogg %s ...\n", sound->fileName.c_str());
    return Audio_BufferFromOgg(sound->sampleData, sound->sampleLength, sound->fileName.c_str());
}

void Audio_PrepareSound(CAudioSound* sound, int32_t group)
{
    if (Audio_Host().noAudio || sound == nullptr || sound->sampleData == nullptr)
        return;
    if (!AudioGroup_HasGroups())
        sound->audioGroup = 0;
    else if (sound->audioGroup != group)
        return;
    // Streamed is tested first and wins over decompressAtLoad. A compressed sound with neither
    // flag matches no branch and gets no buffer here.
    if (sound->streamed) {
        sound->resolvedPath.clear();
    } else if (sound->decompressAtLoad) {
        sound->alBuffer = DecompressOgg(sound);
    } else if (!sound->compressed) {
        sound->alBuffer = Audio_BufferFromWave(sound->sampleData, sound->sampleLength);
    }
}

void Audio_Prepare()
{
    if (!Audio_Active())
        return;
    // The counts must exist before a group can load, since AudioGroup_LoadGroup refuses one whose
    // soundCount is 0.
    AudioGroup_CountSounds();
    for (CAudioSound* s : Audio_Sounds().assets)
        if (s != nullptr && s->audioGroup == 0)
            Audio_PrepareSound(s, 0);
}

void AudioGroup_PrepareSounds(int32_t group)
{
    std::vector<CAudioGroup*>& list = AudioGroup_List();
    if (group < 0 || group >= static_cast<int32_t>(list.size()))
        return;
    CAudioGroup* g = list[group];
    for (CAudioSound* s : Audio_Sounds().assets) {
        if (s == nullptr || s->audioGroup != group)
            continue;
        Audio_PrepareSound(s, group);
        // Taken after the sound is prepared, so AudioGroup_GetProgress does not have to wait for a
        // decode.
        std::lock_guard<std::mutex> lock(g->lock);
        ++g->prepared;
        // Integer percent: with 3 sounds it goes 33, 66, 100.
        g->progress = g->soundCount > 0 ? g->prepared * 100 / g->soundCount : 100;
    }
}
