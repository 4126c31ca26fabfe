// Base64 encoding and the stopping decoder.
#include "core/base64.h"

#include <cstdint>

namespace {
// Turns bytes into Base64 text and back. The encoder packs three bytes into one 24-bit value and
// looks up four 6-bit indices in this table; Base64_Index reverses the lookup by character ranges,
// so both must keep the same order. Measuring and decoding share DecodeWalk, which hands each byte
// to a callback, so they agree on where the input ends.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

bool Base64_IsChar(char c)
{
    return Base64_Index(c) >= 0;
}

int Base64_Index(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

size_t Base64_EncodedSize(size_t length)
{
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 + 1 = 9, eight characters
    // and the terminator.
    return (length + 2) / 3 * 4 + 1;
}

void Base64_Encode(const void* bytes, size_t length, char* output)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char* out = output;
    size_t i = 0;
    // Written as i + 2 < length because length - 2 would wrap around for lengths 0 and 1.
    for (; i + 2 < length; i += 3) {
        uint32_t v = static_cast<uint32_t>(in[i]) << 16 | static_cast<uint32_t>(in[i + 1]) << 8 | in[i + 2];
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    // One byte left over gives two characters and "==", two bytes give three and "=".
    if (i < length) {
        uint32_t v = static_cast<uint32_t>(in[i]) << 16;
        if (i + 1 < length)
            v |= static_cast<uint32_t>(in[i + 1]) << 8;
        *out++ = kAlphabet[(v >> 18) & 63];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = 0;
}

// Walks the decoded bytes; `emit` receives each one in order.
template <typename Emit>
static void DecodeWalk(const char* text, Emit emit)
{
    if (text == nullptr)
        return;
    int group[4];
    int count = 0;
    for (const char* p = text; *p != 0; ++p) {
        int index = Base64_Index(*p);
        if (index < 0)
            break;  // "=" and every other outside character end the input
        group[count++] = index;
        if (count == 4) {
            emit(static_cast<uint8_t>(group[0] << 2 | group[1] >> 4));
            emit(static_cast<uint8_t>((group[1] & 15) << 4 | group[2] >> 2));
            emit(static_cast<uint8_t>((group[2] & 3) << 6 | group[3]));
            count = 0;
        }
    }
    // A cut-off group of n characters yields n - 1 bytes: "QUI" gives "AB", while a single
    // character holds only 6 bits and gives nothing.
    if (count > 0) {
        for (int k = count; k < 4; ++k)
            group[k] = 0;
        const uint8_t bytes[3] = {static_cast<uint8_t>(group[0] << 2 | group[1] >> 4),
                                  static_cast<uint8_t>((group[1] & 15) << 4 | group[2] >> 2),
                                  static_cast<uint8_t>((group[2] & 3) << 6 | group[3])};
        for (int k = 0; k < count - 1; ++k)
            emit(bytes[k]);
    }
}

size_t Base64_DecodedLength(const char* text)
{
    size_t n = 0;
    DecodeWalk(text, [&n](uint8_t) { ++n; });
    return n;
}

void Base64_Decode(const char* text, size_t outputSize, void* output, bool terminate)
{
    uint8_t* out = static_cast<uint8_t*>(output);
    size_t written = 0;
    DecodeWalk(text, [&](uint8_t b) {
        // One byte of the output stays free even when no terminator is asked for; bytes beyond the
        // limit are dropped.
        if (written + 1 < outputSize)
            out[written++] = b;
    });
    if (terminate && outputSize > 0)
        out[written] = 0;
}
