// Memory manager: pools, tracked blocks, growth, aligned blocks, threads, and
// the out-of-memory exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/hook_table.h"
#include "core/memory_manager.h"

namespace {

// True when all n bytes equal value, and also when n is 0.
bool AllBytes(const void* p, size_t n, uint8_t value)
{
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++) {
        if (b[i] != value) return false;
    }
    return true;
}

}  // namespace

// A request for nothing gives null and not a unique empty block, so callers must not read null as
// a failure when the size can be 0.
TEST(MemoryManager, ZeroSizeAndNullAreNoOps)
{
    EXPECT_EQ(MemoryManager_Alloc(0, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_AllocAligned(0, 16, __FILE__, __LINE__, true), nullptr);
    MemoryManager_Free(nullptr);
    EXPECT_EQ(MemoryManager_Realloc(nullptr, 0, __FILE__, __LINE__), nullptr);
    EXPECT_FALSE(MemoryManager_IsAllocated(nullptr));
}

TEST(MemoryManager, SizeClassesAndTrackedBoundary)
{
    struct Case {
        int32_t size;
        bool tracked;
        uintptr_t alignment;
    };
    // Sizes up to 128 come from pools of power-of-two classes and are aligned to their class: 9
    // bytes use the 16-byte class, 33 the 64-byte one. From 129 on, blocks are tracked one by one
    // and aligned to 16.
    const Case cases[] = {{1, false, 8}, {8, false, 8}, {9, false, 16}, {33, false, 64},
                          {128, false, 128}, {129, true, 16}, {5000, true, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Read afresh for each case, so the checks compare differences and do not depend on what
        // earlier tests left allocated.
        MemoryManagerStats before = MemoryManager_GetStats();
        void* p = MemoryManager_Alloc(c.size, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(AllBytes(p, static_cast<size_t>(c.size), 0));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        // Pool blocks report false here even while in use; only the tracked ones are known by
        // address.
        EXPECT_EQ(MemoryManager_IsAllocated(p), c.tracked);
        MemoryManagerStats during = MemoryManager_GetStats();
        if (c.tracked) {
            EXPECT_EQ(MemoryManager_GetSize(p), c.size);
            // The total counts the size asked for without any rounding: 129 bytes add 129.
            EXPECT_EQ(during.totalBytes, before.totalBytes + c.size);
            EXPECT_EQ(during.liveBlocks, before.liveBlocks + 1);
        } else {
            // Memory handed out from a pool does not show in this total at all.
            EXPECT_EQ(during.totalBytes, before.totalBytes);
        }
        MemoryManager_Free(p);
        EXPECT_EQ(MemoryManager_GetStats().totalBytes, before.totalBytes);
        EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks);
    }
}

TEST(MemoryManager, ReallocGrowsInPlaceWithinClassThenMovesZeroFilled)
{
    // 100 bytes sit in a 128-byte pool block, which leaves room for the growth to 120 without a
    // move.
    auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(100, __FILE__, __LINE__, true));
    for (int i = 0; i < 100; i++) p[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(MemoryManager_Realloc(p, 120, __FILE__, __LINE__), p);
    EXPECT_EQ(MemoryManager_Realloc(p, 10, __FILE__, __LINE__), p);
    // Unlike the C library's realloc, a size of 0 neither frees the block nor gives null. The
    // caller still owns p.
    EXPECT_EQ(MemoryManager_Realloc(p, 0, __FILE__, __LINE__), p);
    // 200 bytes no longer fit the 128-byte class, so the contents move to a tracked block and p
    // must not be used afterwards.
    auto* q = static_cast<uint8_t*>(MemoryManager_Realloc(p, 200, __FILE__, __LINE__));
    ASSERT_NE(q, p);
    EXPECT_TRUE(MemoryManager_IsAllocated(q));
    EXPECT_EQ(MemoryManager_GetSize(q), 200);
    for (int i = 0; i < 100; i++) ASSERT_EQ(q[i], i + 1);
    // Bytes 100..127 were the pool block's own; beyond its class all is zero.
    EXPECT_TRUE(AllBytes(q + 128, 72, 0));
    // Tracked blocks never shrink either.
    EXPECT_EQ(MemoryManager_Realloc(q, 150, __FILE__, __LINE__), q);
    // The recorded size stays at 200 although 150 was asked, so a later growth still copies all
    // 200 bytes.
    EXPECT_EQ(MemoryManager_GetSize(q), 200);
    auto* r = static_cast<uint8_t*>(MemoryManager_Realloc(q, 4000, __FILE__, __LINE__));
    EXPECT_EQ(r[99], 100);
    // Bytes 200 to 3999 are the newly gained ones, 4000 - 200 = 3800 of them.
    EXPECT_TRUE(AllBytes(r + 200, 3800, 0));
    MemoryManager_Free(r);
}

TEST(MemoryManager, ReallocVarStoresResult)
{
    // Starting from null, the call acts as a zeroed allocation and also stores the new address in
    // block, so the variable never has to be assigned by hand.
    void* block = nullptr;
    void* grown = MemoryManager_ReallocVar(&block, 300, __FILE__, __LINE__);
    EXPECT_EQ(block, grown);
    EXPECT_TRUE(AllBytes(block, 300, 0));
    MemoryManager_Free(block);
}

TEST(MemoryManager, NewPageIsFilledAndStartsWhenClassRunsDry)
{
    SmallBlockPoolInfo info = MemoryManager_GetPoolInfo(0);
    EXPECT_EQ(info.classSize, 8);
    // Take everything that is free, then one more: that one opens a page.
    std::vector<void*> blocks;
    // With nothing free, one allocation opens a page, and the counts are read again so the loop
    // below works from a page known to be there.
    if (info.free == 0) {
        blocks.push_back(MemoryManager_Alloc(8, __FILE__, __LINE__, false));
        info = MemoryManager_GetPoolInfo(0);
    }
    // info is a snapshot, so its free count stays fixed while the pool drains. Requests for 4
    // bytes use up 8-byte blocks as well.
    for (int32_t i = 0; i < info.free; i++)
        blocks.push_back(MemoryManager_Alloc(4, __FILE__, __LINE__, false));
    EXPECT_EQ(MemoryManager_GetPoolInfo(0).pages, info.pages);
    EXPECT_EQ(MemoryManager_GetPoolInfo(0).free, 0);
    blocks.push_back(MemoryManager_Alloc(8, __FILE__, __LINE__, false));
    SmallBlockPoolInfo after = MemoryManager_GetPoolInfo(0);
    EXPECT_EQ(after.pages, info.pages + 1);
    // A new page of this class holds 16383 blocks, and the allocation that opened it has already
    // taken one.
    EXPECT_EQ(after.free, 16383 - 1);
    for (void* p : blocks) MemoryManager_Free(p);
    // Checked after all blocks went back, when the free lists have been both emptied and refilled.
    EXPECT_TRUE(MemoryManager_CheckPools());

    // A fresh 128-byte block holds the filler past its free-list link.
    SmallBlockPoolInfo big = MemoryManager_GetPoolInfo(4);
    // The class is drained first because a reused block could carry old contents; only one from a
    // new page still shows the filler.
    std::vector<void*> large;
    for (int32_t i = 0; i < big.free; i++)
        large.push_back(MemoryManager_Alloc(128, __FILE__, __LINE__, true));
    void* fresh = MemoryManager_Alloc(100, __FILE__, __LINE__, false);
    // All 128 bytes of the block are examined although 100 were asked. The first pointer's worth
    // is left out, as the free-list link was stored there.
    EXPECT_TRUE(AllBytes(static_cast<uint8_t*>(fresh) + sizeof(void*), 128 - sizeof(void*), 0x78));
    MemoryManager_Free(fresh);
    for (void* p : large) MemoryManager_Free(p);
}

TEST(MemoryManager, AlignedBlocks)
{
    for (int32_t alignment : {1, 16, 64, 256, 4096}) {
        SCOPED_TRACE(alignment);
        void* p = MemoryManager_AllocAligned(300, alignment, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        // The alignments run from 1, which any address meets, to 4096, well above the 16 that
        // ordinary tracked blocks get.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(alignment), 0u);
        EXPECT_TRUE(AllBytes(p, 300, 0));
        EXPECT_TRUE(MemoryManager_IsAllocated(p));
        std::memset(p, 0xAB, 300);
        // Growing keeps the contents.
        auto* q = static_cast<uint8_t*>(MemoryManager_Realloc(p, 20000, __FILE__, __LINE__));
        EXPECT_TRUE(AllBytes(q, 300, 0xAB));
        MemoryManager_Free(q);
    }
}

TEST(MemoryManager, ForeignPointersAreHandledWithoutAbort)
{
    void* foreign = std::calloc(1, 64);
    EXPECT_FALSE(MemoryManager_IsAllocated(foreign));
    testing::internal::CaptureStdout();
    // An unknown address is not taken over: the manager prints a message and returns a new zeroed
    // block. The old one is not released, so the test still has to free both.
    void* fresh = MemoryManager_Realloc(foreign, 32, __FILE__, __LINE__);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Why are we reallocing a block that we didn't alloc?!"), std::string::npos);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, foreign);
    EXPECT_TRUE(AllBytes(fresh, 32, 0));
    MemoryManager_Free(fresh);
    MemoryManager_Free(foreign);  // handed to the system's free
}

TEST(MemoryManager, DumpTotalPrintsFirstTotal)
{
    testing::internal::CaptureStdout();
    MemoryManager_DumpTotal();
    std::string out = testing::internal::GetCapturedStdout();
    int32_t total = MemoryManager_GetStats().totalBytes;
    char expected[96];
    // The total is printed twice, in decimal and as eight hex digits: 5000 would read
    // 5000(0x00001388). The whole output is compared, so the dump may print nothing else.
    std::snprintf(expected, sizeof expected, "Total memory used = %d(0x%08x) bytes\n", total, static_cast<unsigned>(total));
    EXPECT_EQ(out, expected);
}

TEST(MemoryManager, ThreadsAllocateAndFreeConcurrently)
{
    MemoryManagerStats before = MemoryManager_GetStats();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            std::vector<void*> mine;
            for (int i = 0; i < 2000; i++) {
                // Sizes spread over 1 to 300, so the threads compete for both the pools and the
                // tracked blocks: i = 0 on thread 0 asks for 1 byte, i = 4 for 149.
                int32_t size = 1 + (i * 37 + t) % 300;
                auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
                p[0] = static_cast<uint8_t>(t);
                mine.push_back(p);
                // Every third block is freed at once, which mixes frees with the other threads'
                // allocations. The rest are held until the thread ends.
                if (i % 3 == 0) {
                    MemoryManager_Free(mine.back());
                    mine.pop_back();
                }
            }
            for (void* p : mine) MemoryManager_Free(p);
        });
    }
    // The counters are compared only after all threads have finished, when the totals must be back
    // where they began.
    for (auto& th : threads) th.join();
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(MemoryManager_GetStats().totalBytes, before.totalBytes);
    EXPECT_TRUE(MemoryManager_CheckPools());
}

TEST(MemoryManagerDeathTest, OutOfMemoryEndsProcessWithMinusOne)
{
    // This style runs the test binary again for each child, so the child does not start from a
    // fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A negative size takes the out-of-memory exit. The exit status keeps only the low 8 bits, so
    // -1 is seen as 255.
    EXPECT_EXIT(MemoryManager_Alloc(-5, __FILE__, __LINE__, false), testing::ExitedWithCode(255), "");
    // The box shows the fixed text and caption, unless the run is headless.
    auto showBox = [](const char* text, const char* caption) { std::fprintf(stderr, "box:%s|%s\n", text, caption); };
    // The hook and the headless setting are changed inside the statement, which runs in the child
    // process, so later tests keep their own. The box text goes to stderr because that is what the
    // pattern is matched against.
    EXPECT_EXIT(
        {
            Console_SetHeadless(false);
            Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::fatalBox, showBox, "platform back end",
                      "memory manager: fatal box");
            MemoryManager_OutOfMemory(42);
        },
        testing::ExitedWithCode(255), "box:Out of Memory!\\|Fatal Memory Error");
    // The hook is set again, but headless mode must pass it by. The anchored pattern allows only
    // the start line and the plain message, so any box output would fail the match.
    EXPECT_EXIT(
        {
            Console_SetHeadless(true);
            Hooks_Set(g_MemoryManagerHooks, &MemoryManagerHooks::fatalBox, showBox, "platform back end",
                      "memory manager: fatal box");
            std::fprintf(stderr, "start\n");
            MemoryManager_OutOfMemory(42);
        },
        testing::ExitedWithCode(255), "^start\nOut of Memory allocating 42 bytes\n$");
}

TEST(MemoryManager, ArenaHasHeader)
{
    int32_t size = 0;
    void* arena = MemoryManager_AllocArena(&size);
    ASSERT_NE(arena, nullptr);
    // The size comes back through the pointer and covers the whole arena, header included.
    EXPECT_GE(size, 1024 * 1024);
    const auto* header = static_cast<const uint32_t*>(arena);
    EXPECT_EQ(header[0], 0u);
    // The fourth word holds the bytes left after the 16-byte header: an arena of 1048576 bytes
    // would store 1048560.
    EXPECT_EQ(header[3], static_cast<uint32_t>(size - 16));
    // The arena is released with the C library's free and not with MemoryManager_Free.
    std::free(arena);
}

TEST(MemoryManager, StackTraceListsFramesCountingDown)
{
    char* text = StackTrace_Format();
    ASSERT_NE(text, nullptr);
    std::string trace(text);
    // The caller owns the text and returns it to the manager, so it is copied into a string first.
    MemoryManager_Free(text);
    ASSERT_FALSE(trace.empty());
    // The last line is frame 1, and every line ends in CR LF.
    EXPECT_EQ(trace.compare(trace.size() - 2, 2, "\r\n"), 0);
    // Searching from size - 3 skips the closing CR LF and finds the one before it. In "2: x\r\n1:
    // y\r\n", 12 characters long, the search starts at 9 and finds 4, so the last line starts at
    // 6. With a single line nothing is found and the start is 0.
    size_t lastLine = trace.rfind("\r\n", trace.size() - 3);
    size_t start = lastLine == std::string::npos ? 0 : lastLine + 2;
    EXPECT_EQ(trace.compare(start, 3, "1: "), 0);
}

TEST(MemoryManager, LargeBlocksGrowKeepingContentsAndClearingTheRest)
{
    MemoryManagerStats before = MemoryManager_GetStats();
    auto* p = static_cast<uint8_t*>(MemoryManager_Alloc(1000, __FILE__, __LINE__, true));
    std::memset(p, 0x5A, 1000);
    // Each step adds a third plus 16 bytes, 1016, 1370, 1842 and so on, so the block is resized
    // many times on its way towards 400000.
    for (int32_t size = 1016; size <= 400000; size += size / 3 + 16) {
        p = static_cast<uint8_t*>(MemoryManager_Realloc(p, size, __FILE__, __LINE__));
        ASSERT_TRUE(MemoryManager_IsAllocated(p));
        EXPECT_EQ(MemoryManager_GetSize(p), size);
    }
    int32_t size = MemoryManager_GetSize(p);
    EXPECT_TRUE(AllBytes(p, 1000, 0x5A));
    // Everything past the first 1000 bytes was gained by growth, so each step must have cleared
    // its own new part.
    EXPECT_TRUE(AllBytes(p + 1000, static_cast<size_t>(size) - 1000, 0));
    // Only the final size counts; the earlier, smaller sizes must have been taken off the total as
    // the block grew.
    EXPECT_EQ(MemoryManager_GetStats().totalBytes - before.totalBytes, size);
    MemoryManager_Free(p);
    EXPECT_EQ(MemoryManager_GetStats().totalBytes, before.totalBytes);
}
