// The loader looks in LD_LIBRARY_PATH, the program's run path and the
// system's default folders (dlinfo lists them in its order), and in the
// cache that ldconfig writes for the folders of ld.so.conf.
#include "input/host/system_library.h"

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/process_dir.h"

namespace {

bool InSearchFolders(const char* name)
{
    void* self = dlopen(nullptr, RTLD_LAZY);
    if (self == nullptr)
        return false;
    Dl_serinfo size;
    bool found = false;
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
        std::vector<unsigned char> block(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(block.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt && !found; ++i)
                found = File_Exists((std::string(info->dls_serpath[i].dls_name) + "/" + name).c_str());
    }
    dlclose(self);
    return found;
}

// ld.so.cache: a header ("glibc-ld.so.cache1.1", library count at byte 20)
// followed by 24-byte entries {flags, key offset, value offset, ...}; the
// offsets count from the header. On x86-64 an entry for another machine's
// library (flags other than libc6 x86-64) is not one the loader takes.
bool InLoaderCache(const char* name)
{
    std::ifstream in("/etc/ld.so.cache", std::ios::binary);
    std::string cache((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const char kMagic[] = "glibc-ld.so.cache1.1";
    size_t base = cache.find(kMagic);
    if (base == std::string::npos || cache.size() - base < 48)
        return false;
    uint32_t count;
    std::memcpy(&count, cache.data() + base + 20, sizeof count);
    auto text = [&](uint32_t offset) -> std::string {
        if (offset >= cache.size() - base)
            return std::string();
        const char* s = cache.data() + base + offset;
        return std::string(s, strnlen(s, cache.size() - base - offset));
    };
    for (uint64_t i = 0; i < count; ++i) {
        size_t at = base + 48 + i * 24;
        if (at + 24 > cache.size())
            break;
        int32_t flags;
        uint32_t key, value;
        std::memcpy(&flags, cache.data() + at, sizeof flags);
#if defined(__x86_64__)
        if (flags != 0x0303)
            continue;
#endif
        std::memcpy(&key, cache.data() + at + 4, sizeof key);
        std::memcpy(&value, cache.data() + at + 8, sizeof value);
        if (text(key) == name && File_Exists(text(value).c_str()))
            return true;
    }
    return false;
}

}  // namespace

bool SystemLibrary_Exists(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr)
        return false;
    if (void* loaded = dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(loaded);
        return true;
    }
    return InSearchFolders(name) || InLoaderCache(name);
}
