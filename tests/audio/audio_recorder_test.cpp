// Recording through a fake capture device of the null back end.
#include "audio_fixture.h"

#include <map>
#include <memory>

#include "audio/audio_recorder.h"
#include "core/buffer_registry.h"
#include "core/ibuffer.h"

namespace {

// Each test sees exactly one capture device and an empty buffer registry. The base set-up runs
// first, then devices left by an earlier test are dropped before "fake mic" is added, so index 0
// is the fake one.
class RecorderTest : public AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        AudioNull_ClearCaptureDevices();
        AudioNull_AddCaptureDevice("fake mic");
        Buffer_FreeAll();
    }
    void TearDown() override
    {
        AudioEngineTest::TearDown();
        Buffer_FreeAll();
    }
};

TEST_F(RecorderTest, DeliversEveryTenthOfASecondAsAnEvent)
{
    ASSERT_EQ(Audio_GetRecorderCount(), 1);
    int32_t info = Keep(Audio_GetRecorderInfo(0));
    EXPECT_EQ(MapString(info, "name"), "fake mic");
    EXPECT_EQ(MapReal(info, "sample_rate"), 16000);
    EXPECT_EQ(MapReal(info, "data_format"), 4);
    int32_t r = Audio_StartRecording(0);
    ASSERT_EQ(r, 0);
    AudioNull_Feed("fake mic", std::vector<int16_t>(1000, 7));
    Audio_Tick();
    EXPECT_TRUE(Posted().empty()) << "1000 samples are not enough";
    // At 16000 Hz a tenth of a second is 1600 samples. 1000 stay pending, 1000 + 700 = 1700 pass
    // the mark, and the event carries all 1700 (3400 bytes), not just 1600.
    AudioNull_Feed("fake mic", std::vector<int16_t>(700, 9));
    Audio_Tick();
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0].subType, 73);
    EXPECT_EQ(MapReal(Posted()[0].map, "data_len"), 3400);
    EXPECT_EQ(MapReal(Posted()[0].map, "channel_index"), 0);
    IBuffer* b = Buffer_Get(static_cast<int32_t>(MapReal(Posted()[0].map, "buffer_id")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->UsedSize(), 3400);
    // Sample 1699 is the last one and comes from the second feed, so both feeds went into one
    // buffer in order.
    EXPECT_EQ(reinterpret_cast<int16_t*>(b->GetData())[1699], 9);
    EXPECT_EQ(Audio_StopRecording(r), 0);
}

TEST_F(RecorderTest, RefusalsAndTheRingKeepingTheNewestSamples)
{
    Audio_GetRecorderCount();
    EXPECT_EQ(Audio_StartRecording(3), -1);
    EXPECT_EQ(Audio_StartRecording(1), -1) << "index = count has no device";
    EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
    EXPECT_EQ(Audio_StopRecording(4), -1);
    int32_t r = Audio_StartRecording(0);
    EXPECT_EQ(Audio_StartRecording(0), -1) << "already recording";
    // 40000 samples are 2.5 seconds. The ring has room for 32000, which is the 64000 bytes
    // expected below, so 8000 samples are lost.
    std::vector<int16_t> lots(40000);
    for (size_t i = 0; i < lots.size(); ++i)
        lots[i] = static_cast<int16_t>(i % 30000);
    AudioNull_Feed("fake mic", lots);
    Audio_Tick();
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(MapReal(Posted()[0].map, "data_len"), 64000) << "the ring holds two seconds";
    Audio_StopRecording(r);
    // The first stop ended the recording, so the same handle is refused now.
    EXPECT_EQ(Audio_StopRecording(r), -1);
}

}  // namespace
