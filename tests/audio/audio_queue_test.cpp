// Buffer sounds, play queues and streams: argument checks, the binary
// buffer's use count and the order of the queue events.
#include "audio_fixture.h"

#include <map>
#include <memory>

#include "audio/audio_queue.h"
#include "core/buffer_registry.h"
#include "core/ibuffer.h"

namespace {

// A registered grow buffer of `used` bytes (16 allocated when empty).
int32_t AddBuffer(int32_t used)
{
    int32_t id = Buffer_Create(used > 0 ? used : 16, eBuffer_Grow, 1);
    // The used size is set apart from the allocation: the empty buffer has 16 bytes allocated but
    // 0 used, and a sound made from it is refused.
    Buffer_Get(id)->SetUsedSize(used);
    return id;
}

class QueueTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        // Buffers left registered by earlier tests are dropped, so ids such as 77 below stand for
        // no buffer.
        AudioEngineTest::SetUp();
        Buffer_FreeAll();
    }
    void TearDown() override
    {
        // Audio shuts down first, while the buffers its sounds and queues may still use exist; the
        // buffers are freed last.
        AudioEngineTest::TearDown();
        Buffer_FreeAll();
    }
};

TEST_F(QueueTest, BufferSoundChecksEveryArgumentBeforeReading)
{
    int32_t buf = AddBuffer(1000);
    int32_t empty = AddBuffer(0);
    // Length 0 means everything from the offset on. 900 + 200 = 1100 passes the 1000 bytes in use.
    // 10 + 0x7ffffff8 exceeds the largest 32-bit signed value, so a wrapped sum would look
    // negative and slip through. A negative offset counts as 0, but a negative length is refused.
    const struct {
        const char* name;
        int32_t buffer, type, rate, offset, length, layout;
        bool ok;
    } cases[] = {
        {"good", buf, 4, 44100, 0, 0, 0, true},
        {"unknown type", buf, 2, 44100, 0, 0, 0, false},
        {"no buffer", 77, 4, 44100, 0, 0, 0, false},
        {"empty buffer", empty, 4, 44100, 0, 0, 0, false},
        {"bad layout", buf, 4, 44100, 0, 0, 3, false},
        {"past the end", buf, 1, 44100, 900, 200, 0, false},
        {"offset at the end", buf, 1, 44100, 1000, 0, 0, false},
        {"huge length does not wrap", buf, 1, 44100, 10, 0x7ffffff8, 0, false},
        {"negative length", buf, 1, 44100, 0, -5, 0, false},
        {"negative offset is 0", buf, 1, 44100, -50, 1000, 0, true},
    };
    for (auto c : cases) {
        // Ids of buffer sounds start at 100000, so anything lower is a refusal. Accepted sounds
        // are freed at once, and the use count must be back at 0 after the loop, which also shows
        // that refusals keep no hold on the buffer.
        int32_t id = Audio_CreateBufferSound(c.buffer, c.type, c.rate, c.offset, c.length, c.layout);
        EXPECT_EQ(id >= 100000, c.ok) << c.name;
        if (id >= 100000)
            Audio_FreeBufferSound(id);
    }
    EXPECT_EQ(Buffer_Get(buf)->UseCount(), 0);
}

TEST_F(QueueTest, BufferSoundLengthRateAndUseCount)
{
    // The buffer has 176400 bytes. Type 4 takes two bytes a sample, so stereo needs four per frame
    // and lasts 1 second, while mono lasts 2.
    int32_t buf = AddBuffer(44100 * 4);
    int32_t stereo = Audio_CreateBufferSound(buf, 4, 44100, 0, 0, 1);
    int32_t mono = Audio_CreateBufferSound(buf, 4, 44100, 0, 0, 0);
    EXPECT_FLOAT_EQ(Audio_SoundLength(stereo), 1.0f);
    EXPECT_FLOAT_EQ(Audio_SoundLength(mono), 2.0f);
    EXPECT_EQ(Buffer_Get(buf)->UseCount(), 2);
    // Rates are brought into range instead of refused: 500 becomes 1000 and 96000 becomes 48000.
    int32_t low = Audio_CreateBufferSound(buf, 1, 500, 0, 0, 0);
    int32_t high = Audio_CreateBufferSound(buf, 1, 96000, 0, 0, 0);
    EXPECT_EQ(Audio_GetSound(low)->sampleRate, 1000);
    EXPECT_EQ(Audio_GetSound(high)->sampleRate, 48000);
    // Type 1 takes one byte a sample, so the 900 bytes after offset 100 last 0.9 seconds at 1000
    // Hz.
    int32_t part = Audio_CreateBufferSound(AddBuffer(1000), 1, 1000, 100, 0, 0);
    EXPECT_FLOAT_EQ(Audio_SoundLength(part), 0.9f);
    EXPECT_EQ(Audio_FreeBufferSound(stereo), 1);
    EXPECT_EQ(Audio_FreeBufferSound(stereo), 0);
    // Four sounds were made on this buffer and one was freed. The repeated free returned 0 and
    // must not lower the count again.
    EXPECT_EQ(Buffer_Get(buf)->UseCount(), 3);
}

TEST_F(QueueTest, PlayedBuffersArriveInQueueOrder)
{
    // At 1000 Hz in 16-bit mono, 200 bytes are 100 samples, hence 0.1 seconds per buffer.
    int32_t q = Audio_CreatePlayQueue(4, 1000, 0);
    ASSERT_EQ(q, 200000);
    int32_t bufs[3];
    int32_t voice = -1;
    for (int32_t& b : bufs) {
        b = AddBuffer(200);  // 0.1 s each
        voice = Audio_QueueSound(q, b, 0, 0);
    }
    // Queueing alone already gives the queue its voice, so starting it afterwards must not add a
    // second one.
    ASSERT_GE(voice, 400001);
    EXPECT_GT(Audio_PlaySimpleSound(q, 1, false), 0);
    EXPECT_EQ(Audio_Voices().voices.size(), 1u) << "the queue plays on its own voice";
    EXPECT_EQ(Audio_PlaySimpleSound(q, 1, false), -1) << "a playing queue is not started twice";
    // Enough ticks for all three buffers to play out. Each then gives one event, in the order
    // queued, and its use count returns to 0.
    for (int i = 0; i < 30; ++i)
        Sound_Tick();
    ASSERT_EQ(Posted().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Posted()[i].subType, 74);
        EXPECT_EQ(MapReal(Posted()[i].map, "queue_id"), q);
        EXPECT_EQ(MapReal(Posted()[i].map, "buffer_id"), bufs[i]);
        EXPECT_EQ(MapReal(Posted()[i].map, "queue_shutdown"), 0);
    }
    for (int32_t b : bufs)
        EXPECT_EQ(Buffer_Get(b)->UseCount(), 0);
}

TEST_F(QueueTest, FreeingAQueueReportsUnplayedBuffers)
{
    // The queue is never played, so both buffers are still waiting when it is freed. They are
    // reported in queue order, the last event carries queue_shutdown 1, and a second free finds
    // nothing and returns 0.
    int32_t q = Audio_CreatePlayQueue(1, 8000, 1);
    int32_t a = AddBuffer(64), b = AddBuffer(64);
    Audio_QueueSound(q, a, 0, 0);
    Audio_QueueSound(q, b, 0, 0);
    EXPECT_EQ(Audio_FreePlayQueue(q), 1);
    ASSERT_EQ(Posted().size(), 2u);
    EXPECT_EQ(MapReal(Posted()[0].map, "buffer_id"), a);
    EXPECT_EQ(MapReal(Posted()[1].map, "buffer_id"), b);
    EXPECT_EQ(MapReal(Posted()[1].map, "queue_shutdown"), 1);
    EXPECT_EQ(MapReal(Posted()[1].map, "queue_id"), q);
    EXPECT_EQ(Audio_FreePlayQueue(q), 0);
}

TEST_F(QueueTest, QueueAndStreamIdChecks)
{
    // No queue or stream exists in this test, so every id is unknown. The two create calls fail on
    // a bad type, 2, and a bad layout, 5.
    EXPECT_EQ(Audio_QueueSound(200005, AddBuffer(10), 0, 0), -1);
    EXPECT_EQ(Audio_CreatePlayQueue(2, 8000, 0), -1);
    EXPECT_EQ(Audio_CreatePlayQueue(1, 8000, 5), -1);
    EXPECT_EQ(Audio_DestroyStream(299999), -1);
    EXPECT_EQ(Audio_DestroyStream(300000), -1);
    EXPECT_EQ(Audio_CreateStream("no such file.ogg"), -1);
}

}  // namespace
