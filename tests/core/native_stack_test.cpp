// The room left on a thread's native stack: read against the thread's own
// bounds and shrinking as calls nest.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <cstring>

#include "core/native_stack.h"

namespace {

constexpr size_t kStack = size_t{4} << 20;
constexpr size_t kFrame = size_t{64} << 10;

// The room seen `levels` calls deeper, each call holding kFrame bytes.
[[gnu::noinline]] size_t RoomBelow(int levels)
{
    volatile char frame[kFrame];
    std::memset(const_cast<char*>(frame), levels, sizeof frame);
    size_t room = levels == 0 ? NativeStack_Room() : RoomBelow(levels - 1);
    return room + frame[levels % kFrame] * 0;
}

struct Seen {
    size_t top = 0;
    size_t deeper = 0;
    size_t stack = 0;  // the thread's stack as the C library gave it
};

void* Measure(void* arg)
{
    auto* seen = static_cast<Seen*>(arg);
    // The C library may hand a new thread a larger stack it kept from an
    // ended one: the thread's own bounds are what the room is read against.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* base = nullptr;
        pthread_attr_getstack(&attr, &base, &seen->stack);
        pthread_attr_destroy(&attr);
    }
    seen->top = NativeStack_Room();
    seen->deeper = RoomBelow(8);
    return nullptr;
}

TEST(NativeStack, RoomIsThatOfTheCallingThreadAndShrinksWithDepth)
{
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kStack), 0);
    Seen seen;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, Measure, &seen), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // near the whole stack at the thread's start; eight frames use more
    // than eight times kFrame of it
    ASSERT_GE(seen.stack, kStack);
    EXPECT_LE(seen.top, seen.stack);
    EXPECT_GT(seen.top, seen.stack - (size_t{256} << 10));
    EXPECT_LT(seen.deeper, seen.top - 8 * kFrame);
    EXPECT_GT(seen.deeper, seen.top - 8 * kFrame - (size_t{256} << 10));
    // this thread's room is read against its own bounds
    EXPECT_GT(NativeStack_Room(), size_t{0});
}

}  // namespace
