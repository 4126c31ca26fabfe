// The package image of the running game as the early pass found it: the
// bytes, the paths beside it, the debug symbols and where the code, string
// and texture-page tables lie. Chunk readers of every module read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/byte_view.h"

/// Largest image one block of the tracked allocator can hold.
constexpr uint64_t PACKAGE_IMAGE_MAX = 0x7FFFFFFFull;

/// The bytes of a package in one block of the tracked allocator, so that the
/// allocation log shows the image under the context the loader pushes.
/// Move-only: the block never moves while the image owns it, since readers
/// keep pointers into it for the whole run.
class PackageImage {
public:
    PackageImage() = default;
    /// A new image of `size` bytes, not cleared (size at most PACKAGE_IMAGE_MAX).
    explicit PackageImage(size_t size);
    ~PackageImage();
    PackageImage(PackageImage&& other) noexcept;
    PackageImage& operator=(PackageImage&& other) noexcept;
    PackageImage(const PackageImage&) = delete;
    PackageImage& operator=(const PackageImage&) = delete;

    /// A new image holding a copy of `size` bytes (size at most PACKAGE_IMAGE_MAX).
    static PackageImage Copy(const uint8_t* bytes, size_t size);

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint8_t* begin() const { return m_data; }
    const uint8_t* end() const { return m_data + m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

struct LoadedPackage {
    PackageImage image;             // stays in place for the whole run
    std::string path;
    std::string iniPath;
    bool hasIni = false;
    PackageImage debugImage;        // stays in place: tables point into it
    // Debug-symbol tables (offsets of the payloads in debugImage, 0 = none).
    uint32_t debugLines = 0;
    uint32_t debugSources = 0;
    uint32_t debugInst = 0;
    uint32_t debugInstCount = 0;
    // Found by the early pass.
    bool codeSeen = false;
    uint32_t codeChunk = 0;         // payload offset of CODE
    uint32_t codeChunkLength = 0;
    uint32_t codeCount = 0;
    uint32_t stringChunk = 0;
    uint32_t stringCount = 0;
    uint32_t tpagChunk = 0;

    ByteView View() const { return ByteView{image.data(), image.size()}; }
};

LoadedPackage& Game_Package();

/// Reads a whole plain file; false when it is missing or unreadable, or a
/// stop was requested while it was read.
bool Package_ReadFile(const std::string& path, std::vector<uint8_t>* out);

/// Reads `size` bytes of a package file at `offset` into `out`; false when
/// the file does not give them all.
using PackageFileRead = std::function<bool(uint64_t offset, uint8_t* out, size_t size)>;
/// Reads of a package image in memory, as of its file.
PackageFileRead Package_MemoryReader(const uint8_t* bytes, uint64_t size);
/// Judges a package file by its size and the parts of it that it reads
/// through `read`, before the whole file is read; false refuses it.
using PackageFileCheck = std::function<bool(uint64_t fileSize, const PackageFileRead& read)>;

enum class PackageRead { Read, Unreadable, TooLarge, Refused, Stopped };
/// Reads a whole package file into one tracked block. A file above
/// PACKAGE_IMAGE_MAX is not read (TooLarge), nor one that `check` refuses
/// (Refused); a file that fails while `check` reads it is Unreadable. The
/// file is read in pieces; a stop request (SIGINT, SIGTERM, SIGHUP) ends the
/// read between two of them (Stopped). `out` is set only on Read.
PackageRead Package_ReadImage(const std::string& path, PackageImage* out, const PackageFileCheck& check = nullptr);
