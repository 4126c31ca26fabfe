// The PCM data of a RIFF WAVE image, read without passing its end.
#include "audio/wave_image.h"

#include "core/byte_view.h"

// Walks the chunks behind the 12-byte header in file order, taking rate and sample format from the
// format chunk and returning at the first data chunk. The result points into the caller's image
// instead of copying it, so the image must outlive every use of the samples.
bool Wave_Parse(const uint8_t* image, uint32_t length, WaveImage* out, std::string* error)
{
    ByteView v{image, length};
    if (image == nullptr || !v.Has(0, 12) || std::string(reinterpret_cast<const char*>(image), 4) != "RIFF" ||
        std::string(reinterpret_cast<const char*>(image + 8), 4) != "WAVE") {
        *error = "not a RIFF WAVE image";
        return false;
    }
    bool haveFormat = false;
    int32_t channels = 0, bits = 0;
    uint64_t at = 12;
    while (v.Has(at, 8)) {
        std::string tag(reinterpret_cast<const char*>(image + at), 4);
        uint32_t size = v.U32(at + 4);
        uint64_t body = at + 8;
        // A chunk that claims more than the image holds is cut at its end.
        uint32_t avail = v.Has(body, size) ? size : static_cast<uint32_t>(length - body);
        if (tag == "fmt ") {
            if (avail < 16) {
                *error = "format chunk too short";
                return false;
            }
            uint16_t codec = v.U16(body);
            channels = v.U16(body + 2);
            out->rate = v.I32(body + 4);
            bits = v.U16(body + 14);
            // Codec 1 is plain PCM. These limits also keep the frame size below at 1, 2 or 4
            // bytes, never a zero divisor.
            if (codec != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || out->rate <= 0) {
                *error = "unsupported WAVE format";
                return false;
            }
            out->format = channels == 1 ? (bits == 8 ? SampleFormat::Mono8 : SampleFormat::Mono16)
                                        : (bits == 8 ? SampleFormat::Stereo8 : SampleFormat::Stereo16);
            haveFormat = true;
        } else if (tag == "data") {
            if (!haveFormat) {
                *error = "data before format";
                return false;
            }
            uint32_t frame = static_cast<uint32_t>(channels * bits / 8);
            out->pcm = image + body;
            // Drops a partial last frame: 1003 bytes of 16-bit stereo become 1000.
            out->bytes = avail - avail % frame;
            return true;
        }
        // Chunks are padded to even length, so a body at 20 with size 5 leads to 26. The 64-bit
        // sum cannot wrap back.
        at = body + size + (size & 1);
    }
    *error = "no data chunk";
    return false;
}
