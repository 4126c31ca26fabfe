// The null device's play position counts from the start of the source's
// queue, as a mixer's does: a buffer played to its end but not yet unqueued
// still counts, so a streamed voice's position never steps back by a buffer
// while its decoder has yet to refill.
#include <gtest/gtest.h>

#include <vector>

#include "audio/audio_device.h"
#include "platform/null/audio_null.h"

namespace {

TEST(NullDeviceOffsets, PlayedBuffersStillQueuedCountInThePosition)
{
    std::unique_ptr<IAudioDevice> d = AudioNull_Create();
    uint32_t source = 0;
    ASSERT_TRUE(d->GenSources(1, &source));
    // Two buffers of 1,000 mono 16-bit samples at 1,000 Hz: one second each.
    std::vector<int16_t> samples(1000, 0);
    uint32_t buffers[2];
    for (uint32_t& b : buffers) {
        b = d->GenBuffer();
        ASSERT_TRUE(d->BufferData(b, SampleFormat::Mono16, samples.data(), 2000, 1000));
        ASSERT_TRUE(d->Queue(source, b));
    }
    d->Play(source);
    d->FrameElapsed(1.25);
    ASSERT_EQ(d->ProcessedCount(source), 1);
    EXPECT_EQ(d->SampleOffset(source), 1250);
    EXPECT_NEAR(d->SecOffset(source), 1.25f, 1e-4);
    // Unqueued, the played buffer no longer counts.
    d->Unqueue(source);
    EXPECT_EQ(d->SampleOffset(source), 250);
    EXPECT_NEAR(d->SecOffset(source), 0.25f, 1e-4);
    d->FrameElapsed(1.0);
    EXPECT_EQ(d->State(source), SourceState::Stopped);
    EXPECT_EQ(d->SampleOffset(source), 0);
    EXPECT_EQ(d->SecOffset(source), 0.0f);
}

}  // namespace
