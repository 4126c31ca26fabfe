// Hash and encoding built-ins over the core digest and base64 routines.
#include "services/builtins/hash_builtins.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/file_sandbox.h"
#include "core/digest.h"
#include "core/utf8.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// The text as little-endian 16-bit units, one per decoded character.
std::vector<uint8_t> Utf16Units(const char* text)
{
    // No terminating zero or byte-order mark is added, so a digest over the result covers the
    // characters alone.
    std::vector<uint8_t> units;
    const char* cursor = text;
    while (*cursor != '\0') {
        // The decoder moves the cursor itself, and the loop relies on that to end. Each character
        // is kept as 16 bits and split low byte first: U+00E9 becomes E9 00.
        uint16_t c = UTF8_Decode(&cursor);
        units.push_back(static_cast<uint8_t>(c & 0xFF));
        units.push_back(static_cast<uint8_t>(c >> 8));
    }
    return units;
}

// Digest can be any type with a default constructor, Update(bytes, length) and Hex(), so one body
// serves MD5 and SHA-1 alike. The result is the text from Hex(), not raw digest bytes.
template <typename Digest>
void DigestBytes(RValue* result, const void* bytes, size_t length)
{
    Digest digest;
    digest.Update(bytes, length);
    RValue_SetString(result, digest.Hex().c_str());
}

// Digest of a file of the save area or else the game folder, read in pieces;
// the empty text when the file is in neither.
template <typename Digest>
void DigestFile(RValue* result, const char* name)
{
    bool found = false;
    std::string path = name != nullptr ? LoadSave_ResolveExisting(name, &found) : std::string();
    // A null name leaves found false, so fopen is not reached. A file that was found but cannot be
    // opened ends in the same branch as a missing one, while an empty file that opens still gets
    // the digest of zero bytes.
    FILE* file = found && !path.empty() ? std::fopen(path.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        RValue_SetString(result, "");
        return;
    }
    Digest digest;
    char piece[2048];
    size_t n;
    // Feeding the digest piece by piece keeps memory use fixed whatever the file size: 5000 bytes
    // arrive as 2048, 2048 and 904.
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0)
        digest.Update(piece, n);
    std::fclose(file);
    RValue_SetString(result, digest.Hex().c_str());
}

// Chooses which bytes stand for the text. "abc" is digested as 61 62 63 when unicode is false and
// as 61 00 62 00 63 00 when it is true, so the two forms disagree even for plain ASCII. Null
// counts as the empty text.
template <typename Digest>
void DigestText(RValue* result, const char* text, bool unicode)
{
    if (text == nullptr)
        text = "";
    if (!unicode) {
        DigestBytes<Digest>(result, text, std::strlen(text));
        return;
    }
    std::vector<uint8_t> units = Utf16Units(text);
    DigestBytes<Digest>(result, units.data(), units.size());
}

}  // namespace

BUILTIN(F_Base64Encode)
{
    BuiltinReader<1> a(argc, args);
    const char* text = a.S(0);
    size_t length = text != nullptr ? std::strlen(text) : 0;
    std::vector<char> out(Base64_EncodedSize(length), 0);
    Base64_Encode(text != nullptr ? text : "", length, out.data());
    RValue_SetString(result, out.data());
}

BUILTIN(F_Base64Decode)
{
    BuiltinReader<1> a(argc, args);
    const char* text = a.S(0);
    if (text == nullptr)
        text = "";
    // Four base64 characters carry three bytes, so 8 characters give 24 / 4 + 4 = 10: six decoded
    // bytes and four spare. Multiplying before dividing keeps the bytes of an incomplete last
    // group in the count.
    size_t size = 3 * std::strlen(text) / 4 + 4;
    // The zero fill ends the text wherever the decoded bytes stop, since the result is read as a C
    // string.
    std::vector<char> out(size, 0);
    Base64_Decode(text, size, out.data(), true);
    RValue_SetString(result, out.data());
}

BUILTIN(F_MD5StringUnicode)
{
    BuiltinReader<1> a(argc, args);
    DigestText<Md5Digest>(result, a.S(0), true);
}
BUILTIN(F_MD5StringUTF8)
{
    BuiltinReader<1> a(argc, args);
    DigestText<Md5Digest>(result, a.S(0), false);
}
BUILTIN(F_MD5File)
{
    BuiltinReader<1> a(argc, args);
    DigestFile<Md5Digest>(result, a.S(0));
}
BUILTIN(F_SHA1StringUnicode)
{
    BuiltinReader<1> a(argc, args);
    DigestText<Sha1Digest>(result, a.S(0), true);
}
BUILTIN(F_SHA1StringUTF8)
{
    BuiltinReader<1> a(argc, args);
    DigestText<Sha1Digest>(result, a.S(0), false);
}
BUILTIN(F_SHA1File)
{
    BuiltinReader<1> a(argc, args);
    DigestFile<Sha1Digest>(result, a.S(0));
}

namespace {

// The table stands below the functions because its rows take their addresses. The first column is
// the text scripts call, so changing it breaks the scripts that use it.
const BuiltinRegistration kHashFunctions[] = {
    {"base64_encode", F_Base64Encode, 1, 0},
    {"base64_decode", F_Base64Decode, 1, 0},
    {"md5_string_unicode", F_MD5StringUnicode, 1, 0},
    {"md5_string_utf8", F_MD5StringUTF8, 1, 0},
    {"md5_file", F_MD5File, 1, 0},
    {"sha1_string_unicode", F_SHA1StringUnicode, 1, 0},
    {"sha1_string_utf8", F_SHA1StringUTF8, 1, 0},
    {"sha1_file", F_SHA1File, 1, 0},
};

}  // namespace

void Hash_RegisterFunctions() { Function_AddTable(kHashFunctions); }
