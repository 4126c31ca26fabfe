// The running game's package image and the reading of a package file.
#include "base/package_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "core/memory_manager.h"
#include "core/process_dir.h"

namespace {
LoadedPackage s_package;
}  // namespace

LoadedPackage& Game_Package() { return s_package; }

PackageImage::PackageImage(size_t size)
    : m_data(static_cast<uint8_t*>(MEM_ALLOC(static_cast<int32_t>(size), false))), m_size(size)
{
}

PackageImage::~PackageImage() { MemoryManager_Free(m_data); }

PackageImage::PackageImage(PackageImage&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

PackageImage& PackageImage::operator=(PackageImage&& other) noexcept
{
    if (this != &other) {
        MemoryManager_Free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

PackageImage PackageImage::Copy(const uint8_t* bytes, size_t size)
{
    PackageImage image(size);
    if (size > 0)
        std::memcpy(image.m_data, bytes, size);
    return image;
}

bool Package_ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    if (!File_Exists(path.c_str()))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        *out = std::move(data);
    return ok;
}

PackageRead Package_ReadImage(const std::string& path, PackageImage* out, const PackageHeadCheck& check)
{
    struct stat st;
    if (!File_Exists(path.c_str()) || stat(path.c_str(), &st) != 0)
        return PackageRead::Unreadable;
    if (!S_ISREG(st.st_mode)) {
        // A pipe or device has no size up front: read it as a stream.
        std::vector<uint8_t> bytes;
        if (!Package_ReadFile(path, &bytes))
            return PackageRead::Unreadable;
        if (bytes.size() > PACKAGE_IMAGE_MAX)
            return PackageRead::TooLarge;
        if (check && !check(bytes.data(), std::min<size_t>(bytes.size(), 8), bytes.size()))
            return PackageRead::Refused;
        *out = PackageImage::Copy(bytes.data(), bytes.size());
        return PackageRead::Read;
    }
    if (static_cast<uint64_t>(st.st_size) > PACKAGE_IMAGE_MAX)
        return PackageRead::TooLarge;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return PackageRead::Unreadable;
    size_t size = static_cast<size_t>(st.st_size);
    // The head is judged before anything else is allocated or read, so a
    // file whose header already refuses it costs only these bytes.
    uint8_t head[8];
    size_t headSize = std::min(size, sizeof head);
    if (std::fread(head, 1, headSize, f) != headSize) {
        std::fclose(f);
        return PackageRead::Unreadable;
    }
    if (check && !check(head, headSize, size)) {
        std::fclose(f);
        return PackageRead::Refused;
    }
    PackageImage image(size);
    if (headSize > 0)
        std::memcpy(image.data(), head, headSize);
    size_t rest = size - headSize;
    bool ok = (rest == 0 || std::fread(image.data() + headSize, 1, rest, f) == rest) && !std::ferror(f);
    std::fclose(f);
    if (!ok)
        return PackageRead::Unreadable;
    *out = std::move(image);
    return PackageRead::Read;
}
