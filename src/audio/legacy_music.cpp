// The legacy layer's music channel: MP3 files (and MIDI's MP3 twin) decoded as they play.
#include "audio/legacy_music.h"

#include <algorithm>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/mp3_decoder.h"
#include "core/file_sandbox.h"

namespace {

struct Music {
    std::string current;  // the playing sound's file name, empty when none
    uint32_t source = 0;
    std::vector<uint32_t> buffers;  // the device buffers of the music playing
    Mp3Stream stream;
    std::shared_ptr<const std::vector<uint8_t>> bytes;  // what the stream reads, when not a file
    std::vector<uint8_t> pcm;                           // one buffer's worth of decoded sound
    bool loop = false;
    bool decoding = false;  // more of the stream is still to be queued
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

// Stops the music and lets go of its decoder, its bytes and its buffers.
void Release()
{
    IAudioDevice* d = Audio_Device();
    if (d != nullptr && s_music.source != 0) {
        d->Stop(s_music.source);
        d->SetBuffer(s_music.source, 0);
    }
    if (d != nullptr)
        for (uint32_t b : s_music.buffers)
            d->DeleteBuffer(b);
    s_music.buffers.clear();
    s_music.stream.Close();
    s_music.bytes.reset();
    std::vector<uint8_t>().swap(s_music.pcm);
    s_music.current.clear();
    s_music.decoding = false;
}

// Decodes the next piece of the stream into `buffer` (a looping stream
// starts again at its end); false when nothing more comes. A damaged stream
// ends here with its message.
bool Fill(IAudioDevice* d, uint32_t buffer)
{
    size_t got = 0;
    std::string error;
    while (s_music.decoding && got < s_music.pcm.size()) {
        size_t n = s_music.stream.Read(s_music.pcm.data() + got, s_music.pcm.size() - got, &error);
        got += n;
        // A rewind succeeds only when the start decodes, so a loop always
        // moves on.
        if (error.empty() && n == 0 && !(s_music.loop && s_music.stream.Rewind(&error)))
            s_music.decoding = false;
        if (!error.empty()) {
            Audio_Log("error playing file for %s - %s\n", s_music.current.c_str(), error.c_str());
            s_music.decoding = false;
        }
    }
    if (got == 0)
        return false;
    SampleFormat format = s_music.stream.Channels() == 1 ? SampleFormat::Mono16 : SampleFormat::Stereo16;
    return d->BufferData(buffer, format, s_music.pcm.data(), static_cast<int32_t>(got), s_music.stream.Rate());
}

// Opens the stream of `mp3`: the bytes given, else the file of the game
// folder (music files are read from there only).
bool Open(const std::string& mp3, std::shared_ptr<const std::vector<uint8_t>> data, std::string* error)
{
    if (data != nullptr) {
        s_music.bytes = std::move(data);
        return s_music.stream.OpenMemory(s_music.bytes->data(), s_music.bytes->size(), error);
    }
    if (!LoadSave_BundleFileExists(mp3.c_str())) {
        *error = "file not found";
        return false;
    }
    return s_music.stream.OpenFile(LoadSave_BundlePath(mp3.c_str()), error);
}

}  // namespace

bool Music_IsMusicFile(const std::string& fileName) { return fileName.ends_with(".mp3") || IsMidi(fileName); }

void Music_Play(const std::string& fileName, std::shared_ptr<const std::vector<uint8_t>> data, bool loop)
{
    IAudioDevice* d = Audio_Device();
    Music_Stop();
    if (d == nullptr)
        return;
    const std::string mp3 = Mp3For(fileName);
    std::string error;
    // A MIDI sound's own bytes are no MP3: its MP3 comes from the folder.
    if (!Open(mp3, IsMidi(fileName) ? nullptr : std::move(data), &error)) {
        Audio_Log("error opening mp3 file %s - %s\n", mp3.c_str(), error.c_str());
        Release();
        return;
    }
    if (s_music.source == 0 && !d->GenSources(1, &s_music.source)) {
        s_music.source = 0;
        Audio_Log("error playing file for %s - %s\n", fileName.c_str(), "no source");
        Release();
        return;
    }
    const size_t frames = std::max(1, s_music.stream.Rate() / kMusicBuffersPerSecond);
    s_music.pcm.resize(frames * s_music.stream.FrameBytes());
    s_music.current = fileName;
    s_music.loop = loop;
    s_music.decoding = true;
    d->SetBuffer(s_music.source, 0);
    d->SetLooping(s_music.source, false);
    for (int32_t i = 0; i < kMusicBuffers && s_music.decoding; ++i) {
        uint32_t b = d->GenBuffer();
        if (b == 0)
            break;
        s_music.buffers.push_back(b);
        if (Fill(d, b))
            d->Queue(s_music.source, b);
    }
    if (d->QueuedCount(s_music.source) == 0) {
        Audio_Log("error playing file for %s - %s\n", fileName.c_str(), "no buffer");
        Release();
        return;
    }
    ApplyVolume();
    d->Play(s_music.source);
}

bool Music_IsCurrent(const std::string& fileName) { return !s_music.current.empty() && s_music.current == fileName; }

bool Music_IsPlaying()
{
    IAudioDevice* d = Audio_Device();
    return d != nullptr && !s_music.current.empty() && s_music.source != 0 &&
           d->State(s_music.source) == SourceState::Playing;
}

void Music_Stop() { Release(); }

void Music_SetVolume(float volume, int32_t milliseconds)
{
    s_music.fadeFrames = Audio_FadeFrames(milliseconds);
    s_music.step = (volume - s_music.volume) / static_cast<float>(s_music.fadeFrames);
}

float Music_GetVolume() { return s_music.volume; }

void Music_Tick()
{
    if (s_music.fadeFrames > 0) {
        --s_music.fadeFrames;
        s_music.volume += s_music.step;
        ApplyVolume();
    }
    IAudioDevice* d = Audio_Device();
    if (d == nullptr || s_music.current.empty())
        return;
    int32_t played = d->ProcessedCount(s_music.source);
    for (int32_t i = 0; i < played; ++i) {
        uint32_t b = d->Unqueue(s_music.source);
        if (b == 0)
            break;
        if (Fill(d, b))
            d->Queue(s_music.source, b);
    }
    if (d->State(s_music.source) != SourceState::Stopped)
        return;
    if (d->QueuedCount(s_music.source) > 0)
        d->Play(s_music.source);  // it ran dry before the end of the stream
    else
        Release();
}

void Music_Quit()
{
    Release();
    if (IAudioDevice* d = Audio_Device(); d != nullptr && s_music.source != 0)
        d->DeleteSources(1, &s_music.source);
    s_music.source = 0;
    s_music.loop = false;
    s_music.volume = 1;
    s_music.step = 0;
    s_music.fadeFrames = 0;
}
