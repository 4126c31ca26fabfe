// Buffered file handles over whole-file grow buffers.
#include "core/file_handle.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"

namespace {

// True when `mode` contains at least one of `letters`, in any position; a null mode has none.
bool HasAny(const char* mode, const char* letters)
{
    return mode != nullptr && std::strpbrk(mode, letters) != nullptr;
}

// A handle holding a copy of `size` bytes.
LoadSaveFile* HandleOver(const uint8_t* bytes, int32_t size)
{
    auto* file = new LoadSaveFile;
    // Null or empty input leaves the buffer that a new LoadSaveFile starts with.
    if (bytes != nullptr && size > 0) {
        file->buffer = std::make_unique<Buffer_Standard>(size, eBuffer_Grow, 1);
        std::memcpy(file->buffer->GetData(), bytes, static_cast<size_t>(size));
    }
    return file;
}

const uint8_t* Data(const LoadSaveFile* file) { return file->buffer->GetData(); }

}  // namespace

LoadSaveFile* LoadSave_fopen(const char* path, const char* mode)
{
    if (path == nullptr)
        return nullptr;
    // Mode "r" only reads, "w" starts empty without looking for an existing file, and "a" both
    // loads the old contents and allows writing, as does "r+".
    bool reads = HasAny(mode, "ra");
    bool writable = HasAny(mode, "wa+");
    bool text = HasAny(mode, "t");
    uint8_t* block = nullptr;
    int32_t size = 0;
    if (reads) {
        // A bundle file hides a save file of the same path; the save file is tried only when the
        // bundle has none.
        block = LoadSave_ReadBundleFile(path, &size);
        if (block == nullptr)
            block = LoadSave_ReadSaveFile(path, &size);
    }
    // A missing file is an error only for a read-only mode. Any writable mode, "r+" included, goes
    // on with an empty handle.
    if (block == nullptr && !writable)
        return nullptr;
    LoadSaveFile* file = HandleOver(block, size);
    if (block != nullptr) {
        MemoryManager_Free(block);
        // Text mode starts behind a UTF-8 byte order mark. The three bytes stay in the buffer, so
        // sizes and positions still count them.
        if (text && size >= 3 && Data(file)[0] == 0xEF && Data(file)[1] == 0xBB && Data(file)[2] == 0xBF)
            file->buffer->Seek(eBufferSeek_Start, 3);
    }
    if (writable) {
        // Appending starts at the end, overriding the seek past the mark.
        if (HasAny(mode, "a"))
            file->buffer->Seek(eBufferSeek_Start, LoadSave_fsize(file));
        file->name = path;
        file->writable = true;
    }
    file->text = text;
    return file;
}

LoadSaveFile* LoadSave_fopenMemory(const void* data, size_t size)
{
    // The bytes are copied, so the caller keeps its own block. Anything beyond INT32_MAX / 2 bytes
    // is dropped.
    return HandleOver(static_cast<const uint8_t*>(data), static_cast<int32_t>(std::min<size_t>(size, INT32_MAX / 2)));
}

bool LoadSave_fflush(LoadSaveFile* file)
{
    if (file == nullptr || !file->writable)
        return true;
    // A refused name has nowhere to go: that is a lost write, not a success.
    if (file->name.empty())
        return false;
    // Each flush hands over the used part of the buffer from its start, whatever the current
    // position is.
    return LoadSave_WriteSaveFile(file->name.c_str(), Data(file), file->buffer->UsedSize());
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr)
        return false;
    bool ok = LoadSave_fflush(file);
    // The handle is deleted even when the flush failed; the result is the caller's only sign of a
    // lost write.
    delete file;
    return ok;
}

int32_t LoadSave_fsize(const LoadSaveFile* file) { return file->buffer->Size(); }

void LoadSave_Truncate(LoadSaveFile* file, int32_t size)
{
    // Only shrinks: a size at or above the present one changes nothing.
    if (size >= LoadSave_fsize(file))
        return;
    if (size < 1) {
        file->buffer = std::make_unique<Buffer_Standard>(0, eBuffer_Grow, 1);
        return;
    }
    // Both figures must change together, since LoadSave_fsize reports the buffer's size while
    // LoadSave_fflush writes its used size.
    file->buffer->Resize(size);
    file->buffer->SetUsedSize(size);
}

int32_t LoadSave_ftell(const LoadSaveFile* file) { return file->buffer->Position(); }

int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int base)
{
    // The sum is kept in 64 bits so a large offset cannot wrap before the clamp. With a 10-byte
    // file, base 2 and offset -20 give -10, which becomes 0. An unknown base leaves the position
    // alone.
    int64_t target;
    switch (base) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(LoadSave_ftell(file)) + offset; break;
    case 2: target = static_cast<int64_t>(LoadSave_fsize(file)) + offset; break;
    default: return LoadSave_ftell(file);
    }
    return file->buffer->Seek(eBufferSeek_Start, static_cast<int32_t>(std::clamp<int64_t>(target, 0, INT32_MAX - 1)));
}

// True as soon as the position reaches the size, without a failed read first as in C's feof; an
// empty file is at its end from the start.
bool LoadSave_feof(const LoadSaveFile* file) { return LoadSave_ftell(file) >= LoadSave_fsize(file); }

bool LoadSave_AtEndOfLine(const LoadSaveFile* file)
{
    // The end test must come first, because there is no byte to look at there.
    if (LoadSave_feof(file))
        return true;
    uint8_t c = Data(file)[LoadSave_ftell(file)];
    return c == '\r' || c == '\n';
}

uint8_t LoadSave_fgetc(LoadSaveFile* file)
{
    if (LoadSave_feof(file)) {
        // The position moves on even at the end. A stored 0xFF byte gives the same result, so
        // callers must ask LoadSave_feof to tell them apart.
        LoadSave_fseek(file, 1, 1);
        return 0xFF;
    }
    uint8_t c = Data(file)[LoadSave_ftell(file)];
    LoadSave_fseek(file, 1, 1);
    return c;
}

int32_t LoadSave_ReadReal(LoadSaveFile* file, double* out)
{
    *out = 0.0;
    while (!LoadSave_feof(file) && std::isspace(Data(file)[LoadSave_ftell(file)]))
        LoadSave_fseek(file, 1, 1);
    if (LoadSave_feof(file))
        return 0;
    // strtod needs a terminated text: a window longer than any sensible number.
    int32_t at = LoadSave_ftell(file);
    size_t avail = static_cast<size_t>(LoadSave_fsize(file) - at);
    std::string window(reinterpret_cast<const char*>(Data(file)) + at, std::min<size_t>(avail, 4096));
    char* end = nullptr;
    double value = std::strtod(window.c_str(), &end);
    // The count covers the number without the white space skipped before it: "  12.5abc" gives 4
    // and leaves the position at "a". With no number the result is 0 and `out` stays 0, but the
    // white space remains consumed.
    auto used = static_cast<int32_t>(end - window.c_str());
    if (used > 0)
        *out = value;
    LoadSave_fseek(file, used, 1);
    return used;
}

size_t LoadSave_fread(void* dst, size_t elementSize, size_t count, LoadSaveFile* file)
{
    size_t want = elementSize * count;
    if (dst == nullptr || want == 0 || LoadSave_feof(file))
        return 0;
    // The buffer is asked for single bytes, so the amount is in bytes rather than elements. A
    // larger request is cut to INT32_MAX, as the buffer takes a 32-bit count.
    return static_cast<size_t>(file->buffer->ReadBytes(dst, 1, static_cast<int32_t>(std::min<size_t>(want, INT32_MAX))));
}

size_t LoadSave_fwrite(const void* src, size_t elementSize, size_t count, LoadSaveFile* file)
{
    size_t n = elementSize * count;
    // An oversized write is refused whole, unlike LoadSave_fread, which shortens the request.
    if (src == nullptr || n == 0 || n >= static_cast<size_t>(INT32_MAX))
        return 0;
    return static_cast<size_t>(file->buffer->WriteBytes(src, 1, static_cast<int32_t>(n)));
}

int32_t LoadSave_fputs(LoadSaveFile* file, const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    std::string out;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        // A lone line feed gains a carriage return and an existing pair is kept: "a\nb\r\n"
        // becomes "a\r\nb\r\n", so 5 characters are passed on as 6. No line end is added after the
        // text.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return static_cast<int32_t>(LoadSave_fwrite(out.data(), 1, out.size(), file));
}
