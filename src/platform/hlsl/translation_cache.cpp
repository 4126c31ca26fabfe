/*
 * Turns one shader's texts and a translator version into a file name, and keeps the translation in
 * that file between runs. The version text goes into the key together with both shader texts, so a
 * change to any of them leads to another file. Store writes a header and a wire record. Load takes
 * the same fields in the same order and treats any mismatch as a miss. The two share the header
 * constants, so a layout change has to be made in both.
 */
#include "platform/hlsl/translation_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <glslang/build_info.h>
#include <spirv_cross/spirv_cross_c.h>

#include "core/digest.h"
#include "core/file_sandbox.h"
#include "platform/hlsl/translation_wire.h"
#include "platform/posix/save_folder_posix.h"

namespace {

// File layout: magic, the key, the record's length and its SHA-1, the record.
constexpr char kMagic[8] = {'K', 'S', 'H', 'C', 'A', 'C', 'H', '1'};
constexpr size_t kDigits = 40;
// 8 + 40 + 10 + 40 = 98 bytes. The 10 is the record length in decimal, padded with zeros by Store.
constexpr size_t kHeaderBytes = sizeof kMagic + kDigits + 10 + kDigits;
// Bumped when our own part of the translation changes its output.
constexpr int kTranslationRevision = 1;
// No shader's translation comes near this; a larger file is not ours.
constexpr size_t kLargestEntry = 64u << 20;

std::string Sha1Hex(const std::string& bytes)
{
    Sha1Digest d;
    d.Update(bytes.data(), bytes.size());
    return d.Hex();
}

/// The whole of a regular file of at most kLargestEntry bytes. Anything else
/// at the name fails without waiting: opening a pipe does not block, and a
/// link is not followed.
bool ReadBounded(const std::string& path, std::string* bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    // Checked on the open descriptor, not the path, so the answer is about the very file that is
    // read below.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kLargestEntry;
    if (ok) {
        bytes->resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        // A read may return less than asked, so it repeats until the size from fstat is reached.
        // An error, or an end of file before that, fails the whole read.
        while (ok && got < bytes->size()) {
            ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
            ok = n > 0;
            got += ok ? static_cast<size_t>(n) : 0;
        }
    }
    close(fd);
    return ok;
}

}  // namespace

std::string TranslationCache_DefaultFolder()
{
    const std::string root = CacheFolder_Root();
    return root.empty() ? std::string() : root + "kinet/shaders/";
}

std::string TranslationCache_Version(const std::string& program, int shaderMilliseconds)
{
    std::string version = "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) + "." +
                          std::to_string(GLSLANG_VERSION_PATCH) + GLSLANG_VERSION_FLAVOR + ", spirv-cross-c " +
                          std::to_string(SPVC_C_API_VERSION_MAJOR) + "." + std::to_string(SPVC_C_API_VERSION_MINOR) + "." +
                          std::to_string(SPVC_C_API_VERSION_PATCH) + ", revision " + std::to_string(kTranslationRevision) +
                          ", shader limit " + std::to_string(shaderMilliseconds) + " ms";
    // If the program cannot be examined, its part is left out and the version rests on the
    // libraries, the revision and the limit.
    struct stat st;
    if (stat(program.c_str(), &st) == 0)
        version += ", program " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                   std::to_string(st.st_mtim.tv_nsec);
    return version;
}

std::string TranslationCache_Key(const std::string& version, const ShaderSources& sources)
{
    // Each part with its length first, so no two different inputs run together.
    Sha1Digest d;
    // The texts "ab" and "c" are hashed as "2:ab1:c", while "a" and "bc" give "1:a2:bc". A null
    // text counts as an empty one, "0:".
    for (const char* part : {version.c_str(), sources.vertex, sources.fragment}) {
        const std::string text = part != nullptr ? part : "";
        const std::string length = std::to_string(text.size()) + ":";
        d.Update(length.data(), length.size());
        d.Update(text.data(), text.size());
    }
    return d.Hex();
}

bool TranslationCache_Load(const std::string& folder, const std::string& key, ShaderTranslation* t)
{
    std::string bytes;
    if (folder.empty() || key.size() != kDigits || !ReadBounded(folder + key, &bytes) || bytes.size() < kHeaderBytes)
        return false;
    size_t at = 0;
    // Does no bounds check of its own: the test against kHeaderBytes above covers the four header
    // fields, which must be taken in file order.
    auto take = [&](size_t n) {
        std::string part = bytes.substr(at, n);
        at += n;
        return part;
    };
    if (take(sizeof kMagic) != std::string(kMagic, sizeof kMagic) || take(kDigits) != key)
        return false;
    const std::string length = take(10);
    // The digit test comes first because stoull throws on text without a number and accepts signs
    // and blanks. A 598-byte file must say 0000000500 here.
    if (length.find_first_not_of("0123456789") != std::string::npos || std::stoull(length) != bytes.size() - kHeaderBytes)
        return false;
    const std::string digest = take(kDigits);
    const std::string record = bytes.substr(kHeaderBytes);
    // The digest is compared before parsing, so a record with changed bytes is turned down while
    // `t` is still untouched.
    return digest == Sha1Hex(record) &&
           TranslationWire_GetResult(reinterpret_cast<const uint8_t*>(record.data()), record.size(), t);
}

void TranslationCache_Store(const std::string& folder, const std::string& key, const ShaderTranslation& t)
{
    if (folder.empty() || key.size() != kDigits)
        return;
    std::string record;
    TranslationWire_PutResult(t, &record);
    // Header and record together must stay within what ReadBounded accepts, or the entry would be
    // written and then missed on every load.
    if (record.size() > kLargestEntry - kHeaderBytes)
        return;
    char length[11];
    std::snprintf(length, sizeof length, "%010zu", record.size());
    const std::string bytes = std::string(kMagic, sizeof kMagic) + key + length + Sha1Hex(record) + record;
    const std::string path = folder + key;
    if (File_CreateFolderFor(path.c_str()))
        File_WriteWhole(path, bytes.data(), bytes.size());
}
