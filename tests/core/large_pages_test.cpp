// Large-page mappings: aligned, zeroed and writable whatever size is asked,
// and offered for large pages where the kernel has them.
#include "core/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The kernel's flags for the mapping that holds `at` ("VmFlags" of smaps).
std::string MappingFlags(const void* at)
{
    // smaps gives one header line per mapping, "from-to perms ...", followed by attribute lines,
    // with VmFlags among them. The loop remembers whether the last header covered the address, so
    // the flags found belong to that mapping.
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(at);
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        // Attribute lines must not pass as headers. "Size:" fails on the first hex read, while
        // "AnonHugePages:" yields A and then the letter n in place of the dash.
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            // The end address is exclusive, since it may be the start of the next mapping.
            inside = from <= address && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    // Reached when no mapping holds the address or smaps cannot be opened.
    return {};
}

bool KernelGivesLargePages()
{
    // The kernel puts the active mode in brackets, as in "always [madvise] never". A file that
    // cannot be read leaves the text empty and counts as no support.
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text((std::istreambuf_iterator<char>(mode)), std::istreambuf_iterator<char>());
    return !text.empty() && text.find("[never]") == std::string::npos;
}

TEST(LargePages, MappingsStartOnALargePageAndAreZeroedAndWritable)
{
    for (size_t bytes : {size_t{1}, kLargePageBytes - 1, kLargePageBytes, kLargePageBytes + 1, 5 * kLargePageBytes}) {
        SCOPED_TRACE(bytes);
        auto* at = static_cast<unsigned char*>(LargePages_Map(bytes));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % kLargePageBytes, 0u);
        // The size rounded up to whole large pages: 1 byte gives one page, kLargePageBytes + 1
        // gives two. The probe at whole - 1 therefore lies past the bytes asked for unless the
        // size is already a multiple.
        const size_t whole = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
        // The set removes equal offsets. For a size of 1 the first three are all 0, and a second
        // visit would find 0x5A where zero is expected.
        for (size_t k : std::set<size_t>{0, bytes / 2, bytes - 1, whole - 1}) {
            EXPECT_EQ(at[k], 0);
            at[k] = 0x5A;
            EXPECT_EQ(at[k], 0x5A);
        }
    }
}

TEST(LargePages, MappingsAreOfferedForLargePagesPastTheirPlainStart)
{
    if (!KernelGivesLargePages())
        GTEST_SKIP() << "the kernel gives no transparent large pages here";
    void* at = LargePages_Map(kLargePageBytes);
    ASSERT_NE(at, nullptr);
    // "hg" is the flag the kernel shows for a range advised to use huge pages.
    EXPECT_NE(MappingFlags(at).find(" hg"), std::string::npos) << MappingFlags(at);
    // the first large page (1 byte rounded up) stays on ordinary pages
    auto* mixed = static_cast<char*>(LargePages_Map(3 * kLargePageBytes, 1));
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(MappingFlags(mixed).find(" hg"), std::string::npos) << MappingFlags(mixed);
    // Advice on part of a range splits it in smaps, so the flags are looked up again at the second
    // page and at the very last byte.
    EXPECT_NE(MappingFlags(mixed + kLargePageBytes).find(" hg"), std::string::npos);
    EXPECT_NE(MappingFlags(mixed + 3 * kLargePageBytes - 1).find(" hg"), std::string::npos);
    // asked to keep all of it plain, none of it is offered
    auto* plain = static_cast<char*>(LargePages_Map(kLargePageBytes, 5 * kLargePageBytes));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(MappingFlags(plain).find(" hg"), std::string::npos);
}

TEST(LargePages, ASizeThatCannotBeMappedIsRefused)
{
    EXPECT_EQ(LargePages_Map(0), nullptr);
    // Rounding this up to a whole page would wrap past zero and ask for a tiny mapping.
    EXPECT_EQ(LargePages_Map(SIZE_MAX - 16), nullptr);
    EXPECT_EQ(LargePages_Map(SIZE_MAX - 3 * kLargePageBytes), nullptr);
    // Nothing wraps here, but the size is beyond any address space the system can give.
    EXPECT_EQ(LargePages_Map(size_t{1} << 62), nullptr);
}

}  // namespace
