// MP3 streams decoded frame by frame through libmpg123's feed interface.
#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace {

// Input handed to the decoder at a time.
constexpr size_t kFeedBytes = 16384;

}  // namespace

Mp3Stream::~Mp3Stream() { Close(); }

// Puts every field back to its starting value, so it can be called at any time and more than once.
// Both open methods and the failure paths of Start rely on this. m_frame points into the decoder's
// own memory and must not outlive the handle.
void Mp3Stream::Close()
{
    if (m_handle != nullptr) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
    m_handle = nullptr;
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_data = nullptr;
    m_length = m_at = 0;
    m_frame = nullptr;
    m_frameLeft = 0;
    m_channels = m_rate = 0;
    m_ended = false;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<uint8_t>().swap(m_input);
}

// The old stream is closed before the input is checked, so a failed open leaves the stream closed,
// not on its former sound.
bool Mp3Stream::OpenMemory(const uint8_t* data, size_t length, std::string* error)
{
    Close();
    if (data == nullptr || length == 0) {
        *error = "empty MP3 data";
        return false;
    }
    m_data = data;
    m_length = length;
    return Start(error);
}

bool Mp3Stream::OpenFile(const std::string& path, std::string* error)
{
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        *error = "file not found";
        return false;
    }
    m_input.resize(kFeedBytes);
    return Start(error);
}

// A decoder that hands out 16-bit samples at every rate it supports, mono or
// stereo, keeps its warnings off stderr, and has decoded up to the first
// frame, so the format is known.
bool Mp3Stream::Start(std::string* error)
{
    int err = MPG123_OK;
    m_handle = mpg123_new(nullptr, &err);
    if (m_handle == nullptr) {
        *error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(err);
        Close();
        return false;
    }
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // The accepted formats are wiped first and then added one by one. With 16-bit output alone
    // allowed, FrameBytes can count two bytes per channel.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (!Rewind(error)) {
        Close();
        return false;
    }
    return true;
}

// Serves both the first open, called from Start, and later returns to the beginning. It reopens
// the feed on the same handle, moves the input back to its start and decodes one frame, whose
// samples wait in m_frame for the next Read.
bool Mp3Stream::Rewind(std::string* error)
{
    if (m_handle == nullptr) {
        *error = "no MP3 stream";
        return false;
    }
    if (mpg123_open_feed(m_handle) != MPG123_OK) {
        *error = std::string("cannot open the MP3 stream: ") + mpg123_strerror(m_handle);
        return false;
    }
    m_at = 0;
    if (m_file != nullptr && std::fseek(m_file, 0, SEEK_SET) != 0) {
        *error = "cannot read the file";
        return false;
    }
    // The old format is kept for the check below, and zeroing the fields makes NextFrame take the
    // format afresh.
    const int32_t channels = m_channels, rate = m_rate;
    m_channels = m_rate = 0;
    m_frame = nullptr;
    m_frameLeft = 0;
    m_ended = false;
    int got = NextFrame(error);
    if (got < 0)
        return false;
    if (got == 0 || m_channels < 1 || m_channels > 2 || m_rate <= 0) {
        *error = "no MPEG audio found";
        return false;
    }
    // A rewound stream must play on as it started.
    if (channels != 0 && (channels != m_channels || rate != m_rate)) {
        *error = "the stream's format changed";
        return false;
    }
    return true;
}

bool Mp3Stream::Feed(std::string* error)
{
    const uint8_t* piece = nullptr;
    size_t n = 0;
    if (m_file != nullptr) {
        n = std::fread(m_input.data(), 1, m_input.size(), m_file);
        // A read of zero bytes is either the end of the file or a failure, and only ferror tells
        // them apart.
        if (n == 0 && std::ferror(m_file) != 0) {
            *error = "cannot read the file";
            return false;
        }
        piece = m_input.data();
    } else {
        // 40000 bytes in memory are fed as 16384, 16384 and 7232, and the next call finds 0 left.
        n = std::min(kFeedBytes, m_length - m_at);
        piece = m_data + m_at;
        m_at += n;
    }
    // False with error untouched is how the caller knows the input simply ended.
    if (n == 0)
        return false;
    if (mpg123_feed(m_handle, piece, n) != MPG123_OK) {
        *error = std::string("cannot read the MP3 data: ") + mpg123_strerror(m_handle);
        return false;
    }
    return true;
}

// Loops until the decoder yields samples, feeding it whenever it asks for more. The samples are
// not copied: m_frame points at the decoder's buffer, valid until the next decode, so this is
// called only once m_frameLeft is 0 or the stream has just been reopened.
int Mp3Stream::NextFrame(std::string* error)
{
    for (;;) {
        off_t sample = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        int r = mpg123_decode_frame(m_handle, &sample, &audio, &bytes);
        // A stream opened again on the same decoder keeps its format without
        // announcing it.
        if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && m_channels == 0)) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (m_channels != 0 && (rate != m_rate || channels != m_channels))
                return 0;
            if (channels < 1 || channels > 2 || rate <= 0)
                return 0;
            m_rate = static_cast<int32_t>(rate);
            m_channels = channels;
            // A format announcement brings no samples, so decoding goes on.
            if (r == MPG123_NEW_FORMAT)
                continue;
        }
        if (r == MPG123_OK) {
            if (bytes == 0)
                continue;
            m_frame = audio;
            m_frameLeft = bytes - bytes % FrameBytes();
            return m_frameLeft > 0 ? 1 : 0;
        }
        if (r == MPG123_NEED_MORE) {
            // A local string separates the two reasons Feed returns false: empty means the end of
            // input, otherwise damage.
            std::string failure;
            if (Feed(&failure))
                continue;
            if (failure.empty())
                return 0;
            *error = failure;
            return -1;
        }
        if (r == MPG123_DONE)
            return 0;
        *error = std::string("MP3 decode error: ") + mpg123_strerror(m_handle);
        return -1;
    }
}

size_t Mp3Stream::Read(uint8_t* out, size_t bytes, std::string* error)
{
    if (m_handle == nullptr || m_ended)
        return 0;
    // Rounds down to whole sample frames: for stereo, 1023 becomes 1020. An open stream has at
    // least one channel, so the divisor is not 0.
    bytes -= bytes % FrameBytes();
    size_t got = 0;
    while (got < bytes) {
        if (m_frameLeft == 0) {
            // The end and an error both set m_ended, so what was read so far is returned and later
            // calls give 0 until a rewind or a new open.
            if (NextFrame(error) <= 0) {
                m_ended = true;
                break;
            }
        }
        // With 4608-byte frames, a request for 10000 bytes copies 4608, 4608 and 784, leaving 3824
        // for the next call.
        size_t n = std::min(bytes - got, m_frameLeft);
        std::memcpy(out + got, m_frame, n);
        m_frame += n;
        m_frameLeft -= n;
        got += n;
    }
    return got;
}
