// MPEG audio (MP3) decoded a piece at a time with libmpg123 into 16-bit PCM,
// from bytes in memory or from a file read as the decode goes, so a stream of
// any length takes the same small memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class Mp3Stream {
public:
    Mp3Stream() = default;
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    /// Decodes `length` bytes at `data`, which stay valid and unchanged until
    /// Close. False with `error` set when they hold no MPEG audio.
    bool OpenMemory(const uint8_t* data, size_t length, std::string* error);
    /// Decodes the file at `path`, read as the decode needs it.
    bool OpenFile(const std::string& path, std::string* error);
    /// Up to `bytes` bytes of interleaved PCM (whole sample frames) into
    /// `out`; fewer only where the stream ends, 0 once it has ended. A
    /// damaged stream ends where the decoder stops, with `error` set; one
    /// whose format changes part way ends at the change.
    size_t Read(uint8_t* out, size_t bytes, std::string* error);
    /// Back to the first sample; false with `error` set when the start no
    /// longer decodes as it did.
    bool Rewind(std::string* error);
    void Close();

    bool IsOpen() const { return m_handle != nullptr; }
    int32_t Channels() const { return m_channels; }
    int32_t Rate() const { return m_rate; }
    /// Bytes of one sample frame (all channels).
    size_t FrameBytes() const { return 2 * static_cast<size_t>(m_channels); }

private:
    bool Start(std::string* error);
    // Feeds the decoder the next piece of input; false at its end or, with
    // `error` set, when it cannot be read.
    bool Feed(std::string* error);
    // Decodes the next frame: 1 when its samples are ready, 0 at the end of
    // the stream (or a change of format), -1 with `error` set on damage.
    int NextFrame(std::string* error);

    mpg123_handle_struct* m_handle = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_at = 0;
    FILE* m_file = nullptr;
    std::vector<uint8_t> m_input;
    const uint8_t* m_frame = nullptr;  // samples of the decoded frame not read yet
    size_t m_frameLeft = 0;
    int32_t m_channels = 0;
    int32_t m_rate = 0;
    bool m_ended = false;
};
