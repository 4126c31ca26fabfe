// One Ogg Vorbis stream decoded with the integer decoder: opened over a
// sound's bytes in memory or over a file, read as 16-bit interleaved PCM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OggStream {
public:
    OggStream();
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    /// Opens `length` bytes (kept by the caller while the stream is open);
    /// returns 0 or the decoder's error.
    int32_t OpenMemory(const uint8_t* data, uint32_t length);
    /// Opens a file; 0, the decoder's error, or -1 when the file cannot be read.
    int32_t OpenFile(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }

    int32_t Channels() const;
    int32_t Rate() const;
    /// Sample frames in the stream; negative when unknown.
    int64_t TotalSamples();
    /// Up to `bytes` bytes of PCM; 0 at the end, negative on a decode error.
    long Read(uint8_t* dest, int32_t bytes);
    int32_t RawSeek(int64_t position);
    int32_t TimeSeek(int64_t milliseconds);
    int32_t PcmSeek(int64_t sample);
    int64_t PcmTell();

    /// The decoder state and the in-memory reader's position.
    struct Impl;

private:
    std::unique_ptr<Impl> m;
    bool m_open = false;
};

/// Decodes a whole in-memory stream into 16-bit PCM; false with `error` set
/// when it cannot be opened.
bool Ogg_DecodeAll(const uint8_t* data, uint32_t length, std::vector<uint8_t>* pcm, int32_t* channels, int32_t* rate,
                   std::string* error);
