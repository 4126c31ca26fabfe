// CRC-32, MurmurHash3, MD5, SHA-1 and base64 against Python's zlib, hashlib
// and base64 (run through popen) and the published test vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/checksum.h"
#include "core/md5.h"
#include "core/sha1.h"
#include "core/stream_python_oracle.h"

namespace {

// Block lengths around the 55/56/64-byte padding boundaries and beyond.
const int kLengths[] = {0, 1, 2, 3, 4, 5, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100003};

// Adding the length shifts the pattern, so inputs of different lengths are not simply prefixes of
// each other. The Python program builds its data with the same formula; change both together.
std::string MakeInput(int length)
{
    std::string s(static_cast<size_t>(length), '\0');
    for (int i = 0; i < length; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>((i * 7 + length) & 255);
    return s;
}

// One line per length: crc32 (without final inversion) md5 sha1 murmur base64.
const char* kPythonOracle = R"PY(
import zlib, hashlib, base64
def murmur(data, seed=0):
    c1, c2, M = 0xcc9e2d51, 0x1b873593, 0xFFFFFFFF
    h = seed
    n = len(data) // 4
    rotl = lambda x, r: ((x << r) | (x >> (32 - r))) & M
    for i in range(n):
        k = int.from_bytes(data[4*i:4*i+4], "little")
        k = rotl((k * c1) & M, 15); k = (k * c2) & M
        h = rotl(h ^ k, 13); h = (h * 5 + 0xe6546b64) & M
    tail = data[4*n:]
    k = 0
    for j in reversed(range(len(tail))):
        k = (k << 8) | tail[j]
    if tail:
        k = rotl((k * c1) & M, 15); k = (k * c2) & M; h ^= k
    h ^= len(data)
    h ^= h >> 16; h = (h * 0x85ebca6b) & M
    h ^= h >> 13; h = (h * 0xc2b2ae35) & M
    h ^= h >> 16
    return h
for n in [0, 1, 2, 3, 4, 5, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 100003]:
    d = bytes((i * 7 + n) & 255 for i in range(n))
    print(zlib.crc32(d) ^ 0xFFFFFFFF, hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest(),
          murmur(d), base64.b64encode(d).decode() or "-")
)PY";

// One printed line of the Python program. The digests are hex text, the two hashes numbers.
struct OracleRow {
    uint32_t crc;
    std::string md5;
    std::string sha1;
    uint32_t murmur;
    std::string base64;
};

// Returns one row per line that parses. If Python fails to run, the list comes back short or
// empty, which the caller detects by its size.
std::vector<OracleRow> RunOracle()
{
    std::vector<OracleRow> rows;
    std::string text = RunPythonOracle(kPythonOracle);
    std::istringstream in(text);
    OracleRow row;
    unsigned long crc, murmur;
    // The fields are split at blanks, so an empty one would vanish and shift those after it.
    // Python therefore prints "-" for the base64 of the empty input, and it is turned back into
    // empty text here.
    while (in >> crc >> row.md5 >> row.sha1 >> murmur >> row.base64) {
        row.crc = static_cast<uint32_t>(crc);
        row.murmur = static_cast<uint32_t>(murmur);
        if (row.base64 == "-")
            row.base64.clear();
        rows.push_back(row);
    }
    return rows;
}

TEST(Checksum, AllDigestsMatchPython)
{
    std::vector<OracleRow> rows = RunOracle();
    // Rows and lengths are matched by index, so kLengths and the list in the Python program must
    // hold the same numbers in the same order.
    ASSERT_EQ(rows.size(), std::size(kLengths)) << "python3 oracle did not run";
    for (size_t i = 0; i < rows.size(); ++i) {
        const int length = kLengths[i];
        const std::string input = MakeInput(length);
        SCOPED_TRACE("length " + std::to_string(length));

        // Python's zlib inverts the CRC at the end; the program above undoes this to match the
        // uninverted value returned here.
        EXPECT_EQ(CRC32_Block(input.data(), input.size()), rows[i].crc);
        EXPECT_EQ(MurmurHash3(input.data(), input.size(), 0), rows[i].murmur);

        MD5Context md5;
        MD5_Init(&md5);
        // Feed in uneven pieces to cross block boundaries inside Update.
        for (size_t at = 0; at < input.size();) {
            // The piece size follows the position: 1, 2, 4, 8, 16, 32, 64, 58 and so on, so pieces
            // begin and end at varied places within the 64-byte blocks. For the empty input the
            // loop does not run, and MD5_Final follows directly on MD5_Init.
            size_t piece = std::min<size_t>(input.size() - at, 1 + at % 70);
            MD5_Update(&md5, input.data() + at, piece);
            at += piece;
        }
        MD5_Final(&md5);
        // 32 hex digits and the terminator; SHA-1 needs 40 and one.
        char md5Hex[33];
        MD5_ToHex(&md5, md5Hex);
        EXPECT_EQ(md5Hex, rows[i].md5);

        SHA1Context sha;
        SHA1_Reset(&sha);
        SHA1_Input(&sha, input.data(), input.size());
        // Stops here on failure, since there would be no digest to turn into hex.
        ASSERT_EQ(SHA1_Result(&sha), 1);
        char shaHex[41];
        SHA1_ToHex(&sha, shaHex);
        EXPECT_EQ(shaHex, rows[i].sha1);

        // The size includes the terminator. Filling with x proves that the encoder wrote it, and
        // it is removed before the comparison.
        std::string encoded(Base64_EncodedSize(input.size()), 'x');
        Base64_Encode(input.data(), input.size(), encoded.data());
        EXPECT_EQ(encoded.back(), '\0');
        encoded.pop_back();
        EXPECT_EQ(encoded, rows[i].base64);

        // The extra byte is for the terminator and is counted in the size passed on. The input may
        // contain zero bytes, so the comparison goes by length and not up to the first zero.
        std::string decoded(input.size() + 1, 'x');
        Base64_Decode(encoded.c_str(), decoded.size(), decoded.data(), true);
        EXPECT_EQ(decoded.substr(0, input.size()), input);
        EXPECT_EQ(decoded.back(), '\0');
        EXPECT_EQ(Base64_DecodedLength(encoded.c_str()), input.size());
    }
}

TEST(Checksum, Crc32Forms)
{
    // The complement of the standard check value 0xCBF43926.
    EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_StringNonNull("123456789"), 0x340BC6D9u);
    // No bytes leave the starting value 0xFFFFFFFF untouched, and a null pointer counts as no
    // bytes.
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    // As the result is not inverted at the end, it can be passed straight on as the start for the
    // next part; the pieces then give the same value as the whole text.
    EXPECT_EQ(CRC32_UpdateString("56789", CRC32_String("1234")), 0x340BC6D9u);
    EXPECT_EQ(CRC32_Update("789", 3, CRC32_Block("123456", 6)), 0x340BC6D9u);
    // The table has already been used above; building it again must leave it intact.
    CRC32_InitTable();
    EXPECT_TRUE(CRC32_CheckTable());
}

TEST(Checksum, MurmurPublishedVectors)
{
    // The data is a std::string so that the four zero bytes keep their length; a plain C string
    // would end at the first.
    struct MurmurCase {
        std::string data;
        uint32_t seed;
        uint32_t expected;
    };
    // With no data, just the seed goes through the final mixing, so seed 0 gives 0 and seed 1 does
    // not. The bytes of "!Ce\x87" read as 0x87654321 in little-endian order, which would expose a
    // wrong byte order.
    const MurmurCase cases[] = {
        {"", 0, 0u},
        {"", 1, 0x514E28B7u},
        {"", 0xFFFFFFFFu, 0x81F16F39u},
        {std::string(4, '\0'), 0, 0x2362F9DEu},
        {"\xFF\xFF\xFF\xFF", 0, 0x76293B50u},
        {"!Ce\x87", 0, 0xF55B516Bu},
        {"aaaa", 0x9747B28Cu, 0x5A97808Au},
    };
    for (const MurmurCase& c : cases)
        EXPECT_EQ(MurmurHash3(c.data.data(), c.data.size(), c.seed), c.expected) << c.data;
    EXPECT_EQ(MurmurHash3_String(""), 0u);
    // Null is hashed like the empty text, with seed 0.
    EXPECT_EQ(MurmurHash3_String(nullptr), 0u);
    EXPECT_EQ(MurmurHash3_String("aaaa"), MurmurHash3("aaaa", 4, 0));
}

TEST(Checksum, DigestsOfRfcTexts)
{
    // The text of 56 letters leaves no room for the 8-byte length in its first 64-byte block, so
    // the padding needs a second one; the 80 digits fill more than one block by themselves.
    struct DigestCase {
        const char* text;
        const char* md5;
        const char* sha1;
    };
    // RFC 1321 appendix A.5 and RFC 3174 section 7.3.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
    };
    for (const DigestCase& c : cases) {
        MD5Context md5;
        MD5_Init(&md5);
        MD5_Update(&md5, c.text, std::strlen(c.text));
        MD5_Final(&md5);
        // Sized for the 40 digits of SHA-1 and a terminator; the MD5 text is checked before the
        // buffer is used again.
        char hex[41];
        MD5_ToHex(&md5, hex);
        EXPECT_STREQ(hex, c.md5) << c.text;
        SHA1Context sha;
        SHA1_Reset(&sha);
        SHA1_Input(&sha, c.text, std::strlen(c.text));
        SHA1_Result(&sha);
        SHA1_ToHex(&sha, hex);
        EXPECT_STREQ(hex, c.sha1) << c.text;
    }
}

TEST(Checksum, Sha1InputAfterResultCorrupts)
{
    SHA1Context sha;
    SHA1_Reset(&sha);
    SHA1_Input(&sha, "abc", 3);
    EXPECT_EQ(SHA1_Result(&sha), 1);
    EXPECT_EQ(SHA1_Result(&sha), 1);  // later calls leave the digest
    SHA1_Input(&sha, "", 0);          // nothing to add: no change
    EXPECT_EQ(sha.corrupted, 0);
    // Real data after the digest is finished cannot be added any more: the context is marked as
    // corrupted, and SHA1_Result then returns 0.
    SHA1_Input(&sha, "d", 1);
    EXPECT_EQ(sha.corrupted, 1);
    EXPECT_EQ(SHA1_Result(&sha), 0);
}

TEST(Checksum, Base64DecoderStoppingRules)
{
    // outputSize counts the terminator, so a size of 3 leaves room for two decoded bytes.
    struct DecodeCase {
        const char* name;
        const char* text;
        size_t outputSize;
        std::string expected;
    };
    // Four characters give three bytes, and a partial group of k gives k - 1: "YW" before the
    // blank yields one byte, "YWJjZA" yields 3 + 1, and a lone "Y" has just six bits and yields
    // none.
    const DecodeCase cases[] = {
        {"padded", "YWI=", 16, "ab"},
        {"blank stops, partial group yields k-1", "YW Jj", 16, "a"},
        {"output size limits", "YWJj", 3, "ab"},
        {"no padding", "YWJjZA", 16, "abcd"},
        {"newline stops", "YWJj\nZGVm", 16, "abc"},
        {"single char group gives nothing", "Y", 16, ""},
        {"empty", "", 16, ""},
        {"stops at first equals", "YQ==YWJj", 16, "a"},
    };
    for (const DecodeCase& c : cases) {
        // Prefilled with x, so a missing terminator would show up as extra characters.
        std::string out(c.outputSize, 'x');
        Base64_Decode(c.text, out.size(), out.data(), true);
        EXPECT_STREQ(out.c_str(), c.expected.c_str()) << c.name;
        EXPECT_EQ(std::string(out.c_str()).size(), c.expected.size()) << c.name;
    }
    // Without the terminate flag the byte after the output is left alone.
    char raw[4] = {'x', 'x', 'x', 'x'};
    Base64_Decode("YQ==", sizeof raw, raw, false);
    EXPECT_EQ(raw[0], 'a');
    EXPECT_EQ(raw[1], 'x');

    char empty[4] = {'x', 'x', 'x', 'x'};
    // Even with nothing to encode, the terminator is written, so the output needs at least one
    // byte.
    Base64_Encode("", 0, empty);
    EXPECT_EQ(empty[0], '\0');

    EXPECT_TRUE(Base64_IsChar('+'));
    // The equals sign is padding and carries no value, so it does not belong to the alphabet.
    EXPECT_FALSE(Base64_IsChar('='));
    EXPECT_EQ(Base64_Index('/'), 63);
    // The minus sign belongs to the URL variant of base64, which is not accepted here.
    EXPECT_EQ(Base64_Index('-'), -1);
}

}  // namespace
