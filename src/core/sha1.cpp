// SHA-1 as published in RFC 3174.
#include "core/sha1.h"

#include <bit>
#include <cstdio>

namespace {

// Folds the 64 buffered bytes into the five state words and rewinds the index, so SHA1_Input and
// Pad go on filling from byte 0. All 64 bytes are read whatever the index says, so the block must
// be full.
void ProcessBlock(SHA1Context* context)
{
    static const uint32_t k[4] = {0x5A827999u, 0x6ED9EBA1u, 0x8F1BBCDCu, 0xCA62C1D6u};
    uint32_t w[80];
    // Shifts assemble each word big-endian on every host: bytes 01 02 03 04 give 0x01020304.
    for (int t = 0; t < 16; ++t)
        w[t] = static_cast<uint32_t>(context->block[4 * t]) << 24 | static_cast<uint32_t>(context->block[4 * t + 1]) << 16 |
               static_cast<uint32_t>(context->block[4 * t + 2]) << 8 | context->block[4 * t + 3];
    for (int t = 16; t < 80; ++t)
        w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3],
             e = context->state[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f;
        if (t < 20)
            f = (b & c) | (~b & d);
        else if (t < 40 || t >= 60)
            f = b ^ c ^ d;
        else
            f = (b & c) | (b & d) | (c & d);
        // The sum wraps modulo 2^32 as SHA-1 requires; t / 20 moves to the next constant every 20
        // rounds, ending with k[3] at round 79.
        uint32_t temp = std::rotl(a, 5) + f + e + w[t] + k[t / 20];
        // Shifting from e down to a lets each variable take its neighbour's old value; temp holds
        // the new a until b has the old one.
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    context->state[0] += a;
    context->state[1] += b;
    context->state[2] += c;
    context->state[3] += d;
    context->state[4] += e;
    context->index = 0;
}

// Ends the message with 0x80, zeros and the bit length. At index 55 the marker still leaves bytes
// 56 to 63 free, so one block is enough; at index 56 it does not, and a second block follows.
void Pad(SHA1Context* context)
{
    // Room for the 8 length bytes is needed after the 0x80 marker.
    if (context->index > 55) {
        context->block[context->index++] = 0x80;
        while (context->index < 64)
            context->block[context->index++] = 0;
        ProcessBlock(context);
        // ProcessBlock has set the index back to 0, so this zeroes the first 56 bytes of the extra
        // block.
        while (context->index < 56)
            context->block[context->index++] = 0;
    } else {
        context->block[context->index++] = 0x80;
        while (context->index < 56)
            context->block[context->index++] = 0;
    }
    for (int i = 0; i < 4; ++i) {
        context->block[56 + i] = static_cast<uint8_t>(context->lengthHigh >> (24 - 8 * i));
        context->block[60 + i] = static_cast<uint8_t>(context->lengthLow >> (24 - 8 * i));
    }
    ProcessBlock(context);
}

}  // namespace

void SHA1_Reset(SHA1Context* context)
{
    context->lengthLow = 0;
    context->lengthHigh = 0;
    context->index = 0;
    context->computed = 0;
    context->corrupted = 0;
    context->state[0] = 0x67452301u;
    context->state[1] = 0xEFCDAB89u;
    context->state[2] = 0x98BADCFEu;
    context->state[3] = 0x10325476u;
    context->state[4] = 0xC3D2E1F0u;
}

void SHA1_Input(SHA1Context* context, const void* bytes, size_t length)
{
    if (length == 0)
        return;
    if (context->computed || context->corrupted) {
        context->corrupted = 1;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        context->block[context->index++] = p[i];
        context->lengthLow += 8;
        // The low word grows in steps of 8 and reaches 0 only by wrapping, which is when the high
        // word takes the carry.
        if (context->lengthLow == 0 && ++context->lengthHigh == 0) {
            context->corrupted = 1;  // message longer than 2^64 bits
            return;
        }
        // Compressing as soon as the block fills keeps the index at 0 to 63 between calls, so Pad
        // has room for its marker.
        if (context->index == 64)
            ProcessBlock(context);
    }
}

int SHA1_Result(SHA1Context* context)
{
    if (context->corrupted)
        return 0;
    if (!context->computed) {
        Pad(context);
        context->computed = 1;
    }
    return 1;
}

void SHA1_ToHex(const SHA1Context* context, char out[41])
{
    // Each call's terminator at byte 8 is overwritten by the next group; the last one lands in
    // out[40].
    for (int i = 0; i < 5; ++i)
        std::snprintf(out + 8 * i, 9, "%08x", context->state[i]);
}
