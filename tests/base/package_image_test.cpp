// Reading a package file into one block of the tracked allocator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "base/package_image.h"
#include "core/memory_manager.h"
#include "core/stop_request.h"

namespace {

class PackageImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kinet_image_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Writes game.win with `size` bytes of a pattern and returns them.
    std::string WriteGame(size_t size) const
    {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 3);
        std::ofstream(dir + "/game.win", std::ios::binary) << bytes;
        return bytes;
    }
    std::string dir;
};

// Every size class of the allocator (none, a pool block, a tracked block)
// reads back byte for byte, and the block stays put when the image moves
// into the running game's package.
TEST_F(PackageImageFiles, ReadsTheWholeFileIntoOneBlock)
{
    for (size_t size : {size_t{0}, size_t{100}, size_t{70000}}) {
        std::string bytes = WriteGame(size);
        PackageImage image;
        ASSERT_EQ(Package_ReadImage(dir + "/game.win", &image), PackageRead::Read) << size;
        EXPECT_EQ(std::string(image.begin(), image.end()), bytes) << size;
        if (size > static_cast<size_t>(MEMORY_POOL_MAX)) {
            EXPECT_TRUE(MemoryManager_IsAllocated(image.data()));
            EXPECT_EQ(MemoryManager_GetSize(image.data()), static_cast<int32_t>(size));
        }
        const uint8_t* at = image.data();
        LoadedPackage package;
        package.image = std::move(image);
        EXPECT_EQ(package.image.data(), at) << size;
        EXPECT_EQ(package.image.size(), size);
        EXPECT_TRUE(image.empty());
    }
}

// Files that give no image: a missing file, a folder, and a sparse file one
// byte above the largest block, which is refused without being read.
TEST_F(PackageImageFiles, RefusesWhatItCannotHold)
{
    ASSERT_EQ(mkdir((dir + "/folder.win").c_str(), 0755), 0);
    std::ofstream(dir + "/large.win") << "FORM";
    ASSERT_EQ(truncate((dir + "/large.win").c_str(), static_cast<off_t>(PACKAGE_IMAGE_MAX) + 1), 0);
    struct Case {
        const char* name;
        PackageRead result;
    } cases[] = {
        {"missing.win", PackageRead::Unreadable},
        {"folder.win", PackageRead::Unreadable},
        {"large.win", PackageRead::TooLarge},
    };
    for (const Case& c : cases) {
        PackageImage image = PackageImage::Copy(reinterpret_cast<const uint8_t*>("keep"), 4);
        EXPECT_EQ(Package_ReadImage(dir + "/" + c.name, &image), c.result) << c.name;
        EXPECT_EQ(std::string(image.begin(), image.end()), "keep") << c.name;
    }
}

// The check is given the file's size and reads any part of it (a read past
// the end is refused); when it refuses, `out` keeps what it held, and when
// it accepts, the whole file is read.
TEST_F(PackageImageFiles, CheckJudgesTheFileBeforeItIsReadWhole)
{
    for (size_t size : {size_t{0}, size_t{5}, size_t{70000}}) {
        std::string bytes = WriteGame(size);
        for (bool accept : {false, true}) {
            std::string head, tail;
            bool pastEnd = true;
            uint64_t seenSize = 12345;
            PackageFileCheck check = [&](uint64_t fileSize, const PackageFileRead& read) {
                seenSize = fileSize;
                size_t headSize = std::min<size_t>(fileSize, 8);
                head.assign(headSize, '?');
                EXPECT_TRUE(read(0, reinterpret_cast<uint8_t*>(head.data()), headSize));
                if (fileSize >= 3) {
                    tail.assign(3, '?');
                    EXPECT_TRUE(read(fileSize - 3, reinterpret_cast<uint8_t*>(tail.data()), 3));
                }
                uint8_t byte = 0;
                pastEnd = read(fileSize, &byte, 1) || read(fileSize - std::min<uint64_t>(fileSize, 1), &byte, 2);
                return accept;
            };
            PackageImage image = PackageImage::Copy(reinterpret_cast<const uint8_t*>("keep"), 4);
            EXPECT_EQ(Package_ReadImage(dir + "/game.win", &image, check), accept ? PackageRead::Read : PackageRead::Refused)
                << size;
            EXPECT_EQ(head, bytes.substr(0, 8)) << size;
            EXPECT_EQ(tail, size >= 3 ? bytes.substr(size - 3) : "") << size;
            EXPECT_FALSE(pastEnd) << size;
            EXPECT_EQ(seenSize, size);
            EXPECT_EQ(std::string(image.begin(), image.end()), accept ? bytes : "keep") << size;
        }
    }
}

// A file is read in pieces: one of several pieces reads back whole (bytes
// marked on both sides of the piece boundaries and at the end of a sparse
// file), and a stop request ends the read between pieces, leaving `out` as
// it was.
TEST_F(PackageImageFiles, ReadsInPiecesAndStopsBetweenThem)
{
    const std::string path = dir + "/game.win";
    const off_t size = (off_t{8} << 20) * 2 + 5;
    std::ofstream(path, std::ios::binary) << "FORM";
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    const off_t marks[] = {(off_t{8} << 20) - 1, off_t{8} << 20, (off_t{16} << 20) - 1, off_t{16} << 20, size - 1};
    for (off_t at : marks) {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(at);
        f.put(static_cast<char>(at % 251 + 1));
    }
    PackageImage image;
    ASSERT_EQ(Package_ReadImage(path, &image), PackageRead::Read);
    ASSERT_EQ(image.size(), static_cast<size_t>(size));
    EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "FORM");
    for (off_t at : marks)
        EXPECT_EQ(image.data()[at], static_cast<uint8_t>(at % 251 + 1)) << at;
    EXPECT_EQ(image.data()[size - 2], 0);

    StopRequest_Set();
    PackageImage kept = PackageImage::Copy(reinterpret_cast<const uint8_t*>("keep"), 4);
    PackageRead read = Package_ReadImage(path, &kept);
    StopRequest_Clear();
    EXPECT_EQ(read, PackageRead::Stopped);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
}

}  // namespace
