// One Ogg Vorbis stream over memory or a file, read as 16-bit interleaved PCM.
#include "audio/ogg_decoder.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>

#include "audio/audio_host.h"

// Wraps one Vorbis decoder behind OggStream and, on top of it, turns a whole in-memory stream into
// PCM. Impl holds the decoder state and, for memory streams, the bytes, their length and a read
// position that the callbacks use and move. OpenMemory and OpenFile first close what was open and
// set m_open only on success; the read, seek and query methods test that flag and answer with an
// error or zero when it is false. Ogg_DecodeAll opens a temporary stream, sizes the block from the
// stream's total and reads until the end.
struct OggStream::Impl {
    OggVorbis_File file{};
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t position = 0;
};

namespace {

// The in-memory reader: a read never runs past the data's end and a seek
// beyond it stops at the end and fails.
size_t MemRead(void* dest, size_t size, size_t count, void* source)
{
    auto* m = static_cast<OggStream::Impl*>(source);
    size_t want = size * count;
    // MemSeek keeps position within length, so this cannot wrap. With 100 bytes left and 4096
    // wanted, 100 are copied; at the end the result is 0, which the decoder takes as the end of
    // the data.
    size_t left = m->length - m->position;
    size_t n = want < left ? want : left;
    std::memcpy(dest, m->data + m->position, n);
    m->position += static_cast<uint32_t>(n);
    return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence)
{
    auto* m = static_cast<OggStream::Impl*>(source);
    int64_t target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = static_cast<int64_t>(m->position) + offset; break;
    case SEEK_END: target = static_cast<int64_t>(m->length) - offset; break;
    default: return -1;
    }
    if (target < 0)
        return -1;
    if (target > static_cast<int64_t>(m->length)) {
        m->position = m->length;
        return -1;
    }
    m->position = static_cast<uint32_t>(target);
    return 0;
}

// The bytes belong to the caller, so there is nothing to free.
int MemClose(void*) { return 0; }

long MemTell(void* source) { return static_cast<long>(static_cast<OggStream::Impl*>(source)->position); }

}  // namespace

OggStream::OggStream() : m(std::make_unique<Impl>()) {}

OggStream::~OggStream() { Close(); }

int32_t OggStream::OpenMemory(const uint8_t* data, uint32_t length)
{
    Close();
    m->data = data;
    m->length = data != nullptr ? length : 0;
    m->position = 0;
    ov_callbacks cb{MemRead, MemSeek, MemClose, MemTell};
    // Impl itself is the source pointer given to the callbacks, so data, length and position must
    // be set before this call, which already reads the headers.
    int r = ov_open_callbacks(m.get(), &m->file, nullptr, 0, cb);
    m_open = r == 0;
    return r;
}

int32_t OggStream::OpenFile(const std::string& path)
{
    Close();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return -1;
    int r = ov_open(f, &m->file, nullptr, 0);
    // ov_open takes over the file only when it succeeds, and ov_clear closes it then. After a
    // failure it must be closed here.
    if (r != 0)
        std::fclose(f);
    m_open = r == 0;
    return r;
}

void OggStream::Close()
{
    if (m_open)
        ov_clear(&m->file);
    m_open = false;
}

int32_t OggStream::Channels() const
{
    vorbis_info* i = m_open ? ov_info(&m->file, -1) : nullptr;
    return i != nullptr ? i->channels : 0;
}

int32_t OggStream::Rate() const
{
    vorbis_info* i = m_open ? ov_info(&m->file, -1) : nullptr;
    return i != nullptr ? static_cast<int32_t>(i->rate) : 0;
}

int64_t OggStream::TotalSamples() { return m_open ? ov_pcm_total(&m->file, -1) : -1; }

long OggStream::Read(uint8_t* dest, int32_t bytes)
{
    if (!m_open)
        return -1;
    int section = 0;
    return ov_read(&m->file, reinterpret_cast<char*>(dest), bytes, &section);
}

int32_t OggStream::RawSeek(int64_t position) { return m_open ? ov_raw_seek(&m->file, position) : -1; }

int32_t OggStream::TimeSeek(int64_t milliseconds) { return m_open ? ov_time_seek(&m->file, milliseconds) : -1; }

int32_t OggStream::PcmSeek(int64_t sample) { return m_open ? ov_pcm_seek(&m->file, sample) : -1; }

int64_t OggStream::PcmTell() { return m_open ? ov_pcm_tell(&m->file) : -1; }

bool Ogg_DecodeAll(const uint8_t* data, uint32_t length, std::vector<uint8_t>* pcm, int32_t* channels, int32_t* rate,
                   std::string* error)
{
    OggStream s;
    int32_t r = s.OpenMemory(data, length);
    if (r != 0) {
        *error = "Error " + std::to_string(r) + " opening ogg stream";
        return false;
    }
    *channels = s.Channels();
    *rate = s.Rate();
    int64_t total = s.TotalSamples();
    int64_t frame = *channels == 1 ? 2 : 4;
    // The header's total sizes the block; a stream with no or an absurd total
    // is read in growing steps instead.
    int64_t expected = total > 0 && total < (int64_t{1} << 31) / frame ? total * frame : 0;
    pcm->assign(static_cast<size_t>(expected), 0);
    size_t got = 0;
    for (;;) {
        // Growing whenever fewer than 4096 bytes remain leaves room for the read that returns 0 at
        // the end. For 1000 stereo frames expected is 4000, so the block grows to 65536 at once
        // and is cut back after the loop.
        if (got + 4096 > pcm->size())
            pcm->resize(got + 65536);
        long n = s.Read(pcm->data() + got, static_cast<int32_t>(pcm->size() - got));
        // A decode error ends the loop but keeps the PCM got so far, and the result is still true.
        if (n < 0) {
            Audio_Log("ov_read error: %ld\n", n);
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (expected != 0 && static_cast<int64_t>(got) != expected)
        Audio_Log("Ogg unexpected decompressed size: %d (expected: %d)\n", static_cast<int32_t>(got), static_cast<int32_t>(expected));
    pcm->resize(got);
    return true;
}
