// MP3 files decoded whole into 16-bit PCM through libmpg123.
#include "audio/mp3_decoder.h"

#include <mpg123.h>

#include <memory>

namespace {

struct HandleFree {
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleFree>;

// A decoder that hands out 16-bit samples at every rate it supports, mono
// or stereo, and keeps its warnings off stderr.
Handle OpenDecoder(std::string* error)
{
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (h == nullptr) {
        *error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(err);
        return nullptr;
    }
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h.get()) != MPG123_OK) {
        *error = std::string("cannot open the MP3 stream: ") + mpg123_strerror(h.get());
        return nullptr;
    }
    return h;
}

}  // namespace

bool Mp3_DecodeAll(const uint8_t* data, size_t length, std::vector<uint8_t>* pcm, int32_t* channels, int32_t* rate,
                   std::string* error, size_t maxBytes)
{
    pcm->clear();
    *channels = 0;
    *rate = 0;
    if (data == nullptr || length == 0) {
        *error = "empty MP3 data";
        return false;
    }
    Handle h = OpenDecoder(error);
    if (h == nullptr)
        return false;
    if (mpg123_feed(h.get(), data, length) != MPG123_OK) {
        *error = std::string("cannot read the MP3 data: ") + mpg123_strerror(h.get());
        return false;
    }
    unsigned char buffer[32768];
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(h.get(), buffer, sizeof buffer, &done);
        if (r == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0, encoding = 0;
            mpg123_getformat(h.get(), &newRate, &newChannels, &encoding);
            if (*channels != 0 && (newRate != *rate || newChannels != *channels))
                break;
            *rate = static_cast<int32_t>(newRate);
            *channels = newChannels;
        }
        if (done > 0) {
            if (pcm->size() + done > maxBytes) {
                *error = "MP3 stream too long";
                pcm->clear();
                return false;
            }
            pcm->insert(pcm->end(), buffer, buffer + done);
        }
        if (r == MPG123_NEED_MORE || r == MPG123_DONE)
            break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            // A damaged frame ends the stream; what came before still plays.
            if (pcm->empty()) {
                *error = std::string("MP3 decode error: ") + mpg123_strerror(h.get());
                return false;
            }
            break;
        }
    }
    if (pcm->empty() || *channels < 1 || *channels > 2 || *rate <= 0) {
        *error = "no MPEG audio found";
        pcm->clear();
        return false;
    }
    // Whole sample frames only.
    pcm->resize(pcm->size() - pcm->size() % (2 * static_cast<size_t>(*channels)));
    return true;
}
