// Buffered file handles over whole-file memory buffers.
#include "core/file_handle.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"

static bool HasAny(const char* mode, const char* letters)
{
    return mode != nullptr && std::strpbrk(mode, letters) != nullptr;
}

LoadSaveFile* LoadSave_fopen(const char* path, const char* mode)
{
    if (path == nullptr)
        return nullptr;
    bool reads = HasAny(mode, "ra");
    bool writable = HasAny(mode, "wa+");
    bool text = HasAny(mode, "t");
    uint8_t* block = nullptr;
    int32_t size = 0;
    if (reads) {
        block = LoadSave_ReadBundleFile(path, &size);
        if (block == nullptr)
            block = LoadSave_ReadSaveFile(path, &size);
    }
    if (block == nullptr && !writable)
        return nullptr;
    auto* file = new LoadSaveFile;
    if (block != nullptr) {
        file->data.assign(block, block + size);
        file->used = size;
        MemoryManager_Free(block);
        if (text && size >= 3 && file->data[0] == 0xEF && file->data[1] == 0xBB && file->data[2] == 0xBF)
            file->position = 3;
    }
    if (writable) {
        if (HasAny(mode, "a"))
            file->position = static_cast<int32_t>(file->data.size());
        file->name = path;
        file->writable = true;
    }
    file->text = text;
    return file;
}

LoadSaveFile* LoadSave_fopenMemory(const void* data, size_t size)
{
    auto* file = new LoadSaveFile;
    if (data != nullptr && size > 0) {
        size = std::min<size_t>(size, INT32_MAX - 1);
        const auto* bytes = static_cast<const uint8_t*>(data);
        file->data.assign(bytes, bytes + size);
        file->used = static_cast<int32_t>(size);
    }
    return file;
}

bool LoadSave_fflush(LoadSaveFile* file)
{
    if (file == nullptr || !file->writable)
        return true;
    // A refused name has nowhere to go: that is a lost write, not a success.
    if (file->name.empty())
        return false;
    return LoadSave_WriteSaveFile(file->name.c_str(), file->data.data(), file->used);
}

bool LoadSave_fclose(LoadSaveFile* file)
{
    if (file == nullptr)
        return false;
    bool ok = LoadSave_fflush(file);
    delete file;
    return ok;
}

int32_t LoadSave_ftell(const LoadSaveFile* file) { return file->position; }

int32_t LoadSave_fseek(LoadSaveFile* file, int32_t offset, int base)
{
    int64_t target;
    switch (base) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(file->position) + offset; break;
    case 2: target = static_cast<int64_t>(file->data.size()) + offset; break;
    default: return file->position;
    }
    file->position = static_cast<int32_t>(std::clamp<int64_t>(target, 0, INT32_MAX - 1));
    return file->position;
}

bool LoadSave_feof(const LoadSaveFile* file)
{
    return static_cast<size_t>(file->position) >= file->data.size();
}

bool LoadSave_AtEndOfLine(const LoadSaveFile* file)
{
    if (LoadSave_feof(file))
        return true;
    uint8_t c = file->data[file->position];
    return c == '\r' || c == '\n';
}

uint8_t LoadSave_fgetc(LoadSaveFile* file)
{
    if (LoadSave_feof(file)) {
        LoadSave_fseek(file, 1, 1);
        return 0xFF;
    }
    return file->data[file->position++];
}

int32_t LoadSave_ReadReal(LoadSaveFile* file, double* out)
{
    *out = 0.0;
    while (!LoadSave_feof(file) && std::isspace(file->data[file->position]))
        ++file->position;
    if (LoadSave_feof(file))
        return 0;
    // strtod needs a terminated text: a window longer than any sensible number.
    size_t avail = file->data.size() - static_cast<size_t>(file->position);
    std::string window(reinterpret_cast<const char*>(file->data.data()) + file->position, std::min<size_t>(avail, 4096));
    char* end = nullptr;
    double value = std::strtod(window.c_str(), &end);
    auto used = static_cast<int32_t>(end - window.c_str());
    if (used > 0)
        *out = value;
    file->position += used;
    return used;
}

size_t LoadSave_fread(void* dst, size_t elementSize, size_t count, LoadSaveFile* file)
{
    size_t want = elementSize * count;
    if (dst == nullptr || want == 0 || LoadSave_feof(file))
        return 0;
    size_t n = std::min(want, file->data.size() - static_cast<size_t>(file->position));
    std::memcpy(dst, file->data.data() + file->position, n);
    file->position += static_cast<int32_t>(n);
    return n;
}

size_t LoadSave_fwrite(const void* src, size_t elementSize, size_t count, LoadSaveFile* file)
{
    size_t n = elementSize * count;
    if (src == nullptr || n == 0)
        return 0;
    size_t end = static_cast<size_t>(file->position) + n;
    if (end >= static_cast<size_t>(INT32_MAX))
        return 0;
    if (end > file->data.size())
        file->data.resize(end);
    std::memcpy(file->data.data() + file->position, src, n);
    file->position = static_cast<int32_t>(end);
    file->used = std::max(file->used, file->position);
    return n;
}

int32_t LoadSave_fputs(LoadSaveFile* file, const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    std::string out;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return static_cast<int32_t>(LoadSave_fwrite(out.data(), 1, out.size(), file));
}
