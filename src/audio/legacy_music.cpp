// The legacy layer's music channel: MP3 files (and MIDI's MP3 twin) decoded whole.
#include "audio/legacy_music.h"

#include <algorithm>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_prepare.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"

namespace {

struct Music {
    std::string current;    // the playing sound's file name, empty when none
    std::string loadedMp3;  // the MP3 the buffer holds
    uint32_t source = 0;
    uint32_t buffer = 0;
    float volume = 1;
    float step = 0;
    int32_t fadeFrames = 0;
};
Music s_music;

bool IsMidi(const std::string& name) { return name.ends_with(".mid") || name.ends_with(".midi"); }

// The MP3 played for a sound file: a MIDI file's name with "mp3" as its
// extension, an MP3 file itself.
std::string Mp3For(const std::string& fileName)
{
    if (!IsMidi(fileName))
        return fileName;
    return fileName.substr(0, fileName.find_last_of('.') + 1) + "mp3";
}

void ApplyVolume()
{
    if (IAudioDevice* d = Audio_Device(); d != nullptr && s_music.source != 0)
        d->SetGain(s_music.source, std::clamp(s_music.volume, 0.0f, 1.0f));
}

void FreeBuffer()
{
    IAudioDevice* d = Audio_Device();
    if (d != nullptr && s_music.buffer != 0) {
        if (s_music.source != 0)
            d->SetBuffer(s_music.source, 0);
        d->DeleteBuffer(s_music.buffer);
    }
    s_music.buffer = 0;
    s_music.loadedMp3.clear();
}

// Makes the buffer hold `mp3` (decoded again only for another file).
bool Load(const std::string& mp3, const std::vector<uint8_t>* data)
{
    if (s_music.buffer != 0 && s_music.loadedMp3 == mp3 && data == nullptr)
        return true;
    FreeBuffer();
    std::string error;
    uint32_t buffer = 0;
    if (data != nullptr) {
        buffer = Audio_BufferFromMp3(data->data(), data->size(), &error);
    } else {
        // Music files are read from the game folder only.
        int32_t size = 0;
        uint8_t* bytes = LoadSave_ReadBundleFile(mp3.c_str(), &size);
        if (bytes == nullptr) {
            error = "file not found";
        } else {
            buffer = Audio_BufferFromMp3(bytes, static_cast<size_t>(size > 0 ? size : 0), &error);
            MemoryManager_Free(bytes);
        }
    }
    if (buffer == 0) {
        Audio_Log("error opening mp3 file %s - %s\n", mp3.c_str(), error.c_str());
        return false;
    }
    s_music.buffer = buffer;
    s_music.loadedMp3 = data == nullptr ? mp3 : std::string();
    return true;
}

}  // namespace

bool Music_IsMusicFile(const std::string& fileName) { return fileName.ends_with(".mp3") || IsMidi(fileName); }

void Music_Play(const std::string& fileName, const std::vector<uint8_t>* data, bool loop)
{
    IAudioDevice* d = Audio_Device();
    Music_Stop();
    if (d == nullptr)
        return;
    // A MIDI sound's own bytes are no MP3: its MP3 comes from the folder.
    if (!Load(Mp3For(fileName), IsMidi(fileName) ? nullptr : data))
        return;
    if (s_music.source == 0 && !d->GenSources(1, &s_music.source)) {
        s_music.source = 0;
        Audio_Log("error playing file for %s - %s\n", fileName.c_str(), "no source");
        return;
    }
    d->SetBuffer(s_music.source, s_music.buffer);
    d->SetLooping(s_music.source, loop);
    ApplyVolume();
    d->Play(s_music.source);
    s_music.current = fileName;
}

bool Music_IsCurrent(const std::string& fileName) { return !s_music.current.empty() && s_music.current == fileName; }

bool Music_IsPlaying()
{
    IAudioDevice* d = Audio_Device();
    return d != nullptr && !s_music.current.empty() && s_music.source != 0 &&
           d->State(s_music.source) == SourceState::Playing;
}

void Music_Stop()
{
    if (IAudioDevice* d = Audio_Device(); d != nullptr && s_music.source != 0)
        d->Stop(s_music.source);
    s_music.current.clear();
}

void Music_SetVolume(float volume, int32_t milliseconds)
{
    s_music.fadeFrames = Audio_FadeFrames(milliseconds);
    s_music.step = (volume - s_music.volume) / static_cast<float>(s_music.fadeFrames);
}

float Music_GetVolume() { return s_music.volume; }

void Music_Tick()
{
    if (s_music.fadeFrames <= 0)
        return;
    --s_music.fadeFrames;
    s_music.volume += s_music.step;
    ApplyVolume();
}

void Music_Quit()
{
    Music_Stop();
    FreeBuffer();
    if (IAudioDevice* d = Audio_Device(); d != nullptr && s_music.source != 0)
        d->DeleteSources(1, &s_music.source);
    s_music = Music();
}
