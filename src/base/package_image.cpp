// The running game's package image and the reading of a package file.
#include "base/package_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

#include "core/memory_manager.h"
#include "core/process_dir.h"
#include "core/stop_request.h"

namespace {

LoadedPackage s_package;

// A package is read in pieces of this size, so that a stop asked for while a
// large one is read ends the read between two pieces.
constexpr size_t kReadPiece = size_t{8} << 20;

// Reads `size` bytes at `offset`; false when the file ends first or fails.
bool ReadAt(FILE* f, uint64_t offset, uint8_t* to, size_t size)
{
    if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(to, 1, size, f) == size;
}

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
    while (!StopRequest_Pending() && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    bool ok = !std::ferror(f) && !StopRequest_Pending();
    std::fclose(f);
    if (ok)
        *out = std::move(data);
    return ok;
}

PackageFileRead Package_MemoryReader(const uint8_t* bytes, uint64_t size)
{
    return [bytes, size](uint64_t offset, uint8_t* to, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        if (count > 0)
            std::memcpy(to, bytes + offset, count);
        return true;
    };
}

PackageRead Package_ReadImage(const std::string& path, PackageImage* out, const PackageFileCheck& check)
{
    struct stat st;
    if (!File_Exists(path.c_str()) || stat(path.c_str(), &st) != 0)
        return PackageRead::Unreadable;
    if (!S_ISREG(st.st_mode)) {
        // A pipe or device has no size up front: read it as a stream.
        std::vector<uint8_t> bytes;
        if (!Package_ReadFile(path, &bytes))
            return StopRequest_Pending() ? PackageRead::Stopped : PackageRead::Unreadable;
        if (bytes.size() > PACKAGE_IMAGE_MAX)
            return PackageRead::TooLarge;
        if (check && !check(bytes.size(), Package_MemoryReader(bytes.data(), bytes.size())))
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
    // The check reads what it needs before anything else is allocated or
    // read, so a file it refuses costs only those bytes.
    bool failed = false;
    PackageFileRead read = [&](uint64_t offset, uint8_t* to, size_t count) {
        if (offset > size || count > size - offset)
            return false;
        bool ok = ReadAt(f, offset, to, count);
        failed = failed || !ok;
        return ok;
    };
    PackageRead result = PackageRead::Read;
    if (check && !check(size, read))
        result = failed ? PackageRead::Unreadable : PackageRead::Refused;
    PackageImage image;
    if (result == PackageRead::Read) {
        image = PackageImage(size);
        for (size_t done = 0; result == PackageRead::Read && done < size; done += kReadPiece) {
            if (StopRequest_Pending())
                result = PackageRead::Stopped;
            else if (!ReadAt(f, done, image.data() + done, std::min(kReadPiece, size - done)))
                result = PackageRead::Unreadable;
        }
    }
    std::fclose(f);
    if (result == PackageRead::Read)
        *out = std::move(image);
    return result;
}
