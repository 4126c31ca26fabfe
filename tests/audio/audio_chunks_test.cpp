// SOND, AUDO and AGRP readers over small package images, well formed and not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_chunks.h"
#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_group.h"
#include "audio/audio_sound.h"

namespace {

// A little-endian image builder whose offsets count from its start.
struct Image {
    // The first item written lands at offset 8, so no real record can have the offset 0 that
    // ZeroSampleOffsetLeavesNoData uses for a missing sample.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);  // offset 0 is "none"
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    // Returns where the value was written, which is how later tables learn the offsets they must
    // hold. The bytes are copied in host order, so the image is little-endian only on a
    // little-endian host.
    uint32_t U32(uint32_t v)
    {
        uint32_t at = Here();
        bytes.insert(bytes.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
        return at;
    }
    uint32_t F32(float f)
    {
        // The bits are copied, not converted: 0.5f is stored as its float pattern rather than as
        // the integer 0.
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    // The returned offset is that of the first character, with no length in front. Nothing is
    // padded, so a word written after a text may be unaligned.
    uint32_t Text(const std::string& t)
    {
        uint32_t at = Here();
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return at;
    }
    // Overwrites four bytes in place and never grows the image, so at + 4 must not pass its end.
    void Put(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

// What a test chooses for one sound. The sample field is an index into the sample list given to
// Build, not an offset.
struct Entry {
    std::string name;
    int32_t kind;
    float volume;
    int32_t group;
    int32_t sample;
};

// SOND body at the returned offset, followed by an AUDO body of `samples`.
struct Built {
    // Positions are kept as offsets because the byte vector may move whenever it grows.
    Image image;
    uint32_t sond = 0, sondLength = 0, audo = 0, audoLength = 0;
};

// Writes the image from the leaves up: texts, sound records, sample records, then the SOND table
// and the AUDO table. Each offset is therefore known before the table that stores it is written.
Built Build(const std::vector<Entry>& entries, const std::vector<std::string>& samples)
{
    Built b;
    std::vector<uint32_t> names, files;
    for (const Entry& e : entries) {
        names.push_back(b.image.Text(e.name));
        files.push_back(b.image.Text(e.name + ".wav"));
    }
    std::vector<uint32_t> entryAt;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A record is nine words, 36 bytes, and its offset is that of the name word. The order is
        // name, kind, zero, file, zero, volume, zero, group, sample.
        entryAt.push_back(b.image.U32(names[i]));
        b.image.U32(static_cast<uint32_t>(entries[i].kind));
        b.image.U32(0);
        b.image.U32(files[i]);
        b.image.U32(0);
        b.image.F32(entries[i].volume);
        b.image.F32(0);
        b.image.U32(static_cast<uint32_t>(entries[i].group));
        b.image.U32(static_cast<uint32_t>(entries[i].sample));
    }
    std::vector<uint32_t> sampleAt;
    for (const std::string& s : samples) {
        // A sample is its byte length followed directly by its bytes, and the stored offset points
        // at the length.
        sampleAt.push_back(b.image.U32(static_cast<uint32_t>(s.size())));
        b.image.bytes.insert(b.image.bytes.end(), s.begin(), s.end());
    }
    // The chunk body is only the count and the offset table; the records lie earlier in the image.
    // Two sounds give a length of 4 + 2 * 4 = 12 bytes.
    b.sond = b.image.U32(static_cast<uint32_t>(entries.size()));
    for (uint32_t at : entryAt)
        b.image.U32(at);
    b.sondLength = b.image.Here() - b.sond;
    b.audo = b.image.U32(static_cast<uint32_t>(samples.size()));
    for (uint32_t at : sampleAt)
        b.image.U32(at);
    b.audoLength = b.image.Here() - b.audo;
    return b;
}

bool ReadBoth(Built& b, std::string* error)
{
    // The pointer is taken once the image is complete, since appending could move the bytes. AUDO
    // is read only if SOND succeeded, because its samples are bound to the sounds that SOND
    // created.
    const uint8_t* img = b.image.bytes.data();
    uint64_t size = b.image.bytes.size();
    return Audio_Load(img + b.sond, b.sondLength, img, size, error) && Audio_WAVs(img + b.audo, b.audoLength, img, size, 0, error);
}

class ChunkTest : public ::testing::Test {
protected:
    // Sounds and groups live in global lists that outlast a test, and the tests count on their
    // first sound having index 0.
    void TearDown() override
    {
        Audio_FreeSounds();
        AudioGroup_Free();
    }
};

TEST_F(ChunkTest, KindsSelectHowASoundIsDecoded)
{
    const struct {
        int32_t kind;
        bool streamed, compressed, atLoad;
    } cases[] = {{0, true, false, false},  {2, true, true, false},    {100, true, true, false},
                 {101, false, false, false}, {102, false, true, false}, {103, false, false, true}, {104, false, false, false}};
    for (auto c : cases) {
        // A new sound for every row keeps a flag set by one kind from showing up in the next.
        CAudioSound s;
        s.SetKind(c.kind);
        EXPECT_EQ(s.streamed, c.streamed) << c.kind;
        EXPECT_EQ(s.compressed, c.compressed) << c.kind;
        EXPECT_EQ(s.decompressAtLoad, c.atLoad) << c.kind;
    }
}

TEST_F(ChunkTest, EntriesAndSamplesAreBoundWithoutGroups)
{
    // The first sound uses sample 1 and the second sample 0, so binding by position instead of by
    // the stored index would be noticed. "boom" also asks for group 3, which must turn into 0
    // here.
    Built b = Build({{"boom", 101, 0.5f, 3, 1}, {"hum", 102, 1, 0, 0}}, {"AAAA", "BBBBBB"});
    std::string error;
    ASSERT_TRUE(ReadBoth(b, &error)) << error;
    CAudioSound* boom = Audio_GetSound(0);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->gain, 0.5f);
    EXPECT_EQ(boom->audioGroup, 0) << "no AGRP: every sound is group 0";
    EXPECT_EQ(boom->sampleLength, 6u);
    // The length is given explicitly because sample bytes have no terminating NUL in the image.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(boom->sampleData), 6), "BBBBBB");
    EXPECT_EQ(Audio_FindSound("hum"), 1);
    EXPECT_EQ(Audio_FindSound("none"), -1);
    EXPECT_STREQ(Audio_GetName(0), "boom");
    EXPECT_STREQ(Audio_GetName(100000), "<undefined>");
}

TEST_F(ChunkTest, ZeroSampleOffsetLeavesNoData)
{
    Built b = Build({{"boom", 101, 1, 0, 0}}, {"AAAA"});
    // audo holds the count, so audo + 4 is the first sample offset. Setting it to 0 is not an
    // error: both readers succeed and the sound simply has no data.
    b.image.Put(b.audo + 4, 0);
    std::string error;
    ASSERT_TRUE(ReadBoth(b, &error)) << error;
    EXPECT_EQ(Audio_GetSound(0)->sampleData, nullptr);
}

TEST_F(ChunkTest, MalformedChunksAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        void (*damage)(Built&);
    };
    // Each row breaks one word while the chunk lengths stay as built. A SOND count of 1000 cannot
    // fit an 8-byte body. The AUDO count 0x40000000 times 4 is 2^32, which is 0 in 32 bits, so the
    // row also catches a size check done in 32-bit arithmetic.
    const Case cases[] = {
        {"count beyond the chunk", [](Built& b) { b.image.Put(b.sond, 1000); }},
        {"entry outside the image", [](Built& b) { b.image.Put(b.sond + 4, 0x7ffffff0); }},
        {"sample offset outside", [](Built& b) { b.image.Put(b.audo + 4, 0xfffffff0); }},
        {"audo count beyond the chunk", [](Built& b) { b.image.Put(b.audo, 0x40000000); }},
    };
    for (const Case& c : cases) {
        // Every case damages a new image, so a refusal can only come from its own change.
        Built b = Build({{"boom", 101, 1, 0, 0}}, {"AAAA"});
        c.damage(b);
        std::string error;
        EXPECT_FALSE(ReadBoth(b, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(ChunkTest, UnterminatedNameIsRefused)
{
    Built b = Build({{"boom", 101, 1, 0, 0}}, {});
    // Point the name at the last byte of the image, which is not a NUL.
    uint32_t entry = 0;
    // sond + 4 holds the offset of the only sound record, whose first word is the name offset
    // replaced below.
    std::memcpy(&entry, b.image.bytes.data() + b.sond + 4, 4);
    b.image.bytes.push_back('x');
    b.image.Put(entry, static_cast<uint32_t>(b.image.bytes.size() - 1));
    std::string error;
    // Fetched after the push_back, which may have moved the bytes. The new size includes the added
    // 'x', so the name starts inside the image and fails only for want of a NUL.
    const uint8_t* img = b.image.bytes.data();
    EXPECT_FALSE(Audio_Load(img + b.sond, b.sondLength, img, b.image.bytes.size(), &error));
}

TEST_F(ChunkTest, SampleLengthPastTheFileIsRefused)
{
    Built b = Build({{"boom", 101, 1, 0, 0}}, {"AAAA"});
    uint32_t sampleAt = 0;
    // Follows the first AUDO offset to the sample's length word, which then changes from 4 to
    // 65536, more than the whole image holds.
    std::memcpy(&sampleAt, b.image.bytes.data() + b.audo + 4, 4);
    b.image.Put(sampleAt, 0x10000);
    std::string error;
    EXPECT_FALSE(ReadBoth(b, &error));
}

TEST_F(ChunkTest, GroupsBindOnlyTheirOwnSounds)
{
    // Both sounds share sample 0 and differ only in their group, so a missing sample on the second
    // one can only be due to the group.
    Built b = Build({{"a", 101, 1, 0, 0}, {"b", 101, 1, 1, 0}}, {"AAAA"});
    uint32_t n0 = b.image.Text("audiogroup_default");
    uint32_t n1 = b.image.Text("music");
    uint32_t e0 = b.image.U32(n0);
    uint32_t e1 = b.image.U32(n1);
    uint32_t agrp = b.image.U32(2);
    b.image.U32(e0);
    b.image.U32(e1);
    const uint8_t* img = b.image.bytes.data();
    std::string error;
    // Groups are loaded before sounds; with no groups known, every sound would be put in group 0.
    // The length 12 is the count plus two offsets.
    ASSERT_TRUE(AudioGroup_Load(img + agrp, 12, img, b.image.bytes.size(), &error)) << error;
    ASSERT_TRUE(ReadBoth(b, &error)) << error;
    EXPECT_NE(Audio_GetSound(0)->sampleData, nullptr);
    EXPECT_EQ(Audio_GetSound(1)->sampleData, nullptr) << "group 1 is bound when its file loads";
    EXPECT_STREQ(AudioGroup_GetName(1), "music");
    EXPECT_STREQ(AudioGroup_GetName(2), "<undefined>");
    EXPECT_TRUE(AudioGroup_IsLoaded(0));
    EXPECT_FALSE(AudioGroup_IsLoaded(1));
    EXPECT_EQ(AudioGroup_GetProgress(0), 100);
}

// A run without an audio device (no device could be opened, or -noaudio)
// still read its sounds and groups: shutting audio down frees them.
TEST_F(ChunkTest, ShutdownWithoutADeviceFreesTheSoundsAndGroups)
{
    // Kind 103 is included so that a sound marked for decoding at load is also freed without a
    // device.
    Built b = Build({{"a", 101, 1, 0, 0}, {"b", 103, 1, 0, 0}}, {"AAAA"});
    uint32_t name = b.image.Text("audiogroup_default");
    uint32_t entry = b.image.U32(name);
    uint32_t agrp = b.image.U32(1);
    b.image.U32(entry);
    const uint8_t* img = b.image.bytes.data();
    std::string error;
    ASSERT_TRUE(AudioGroup_Load(img + agrp, 8, img, b.image.bytes.size(), &error)) << error;
    ASSERT_TRUE(ReadBoth(b, &error)) << error;
    // The device is removed before the shutdown, so the lists must be emptied without one.
    // TearDown then runs over lists that are already empty.
    Audio_SetDevice(nullptr);
    Audio_Shutdown();
    EXPECT_TRUE(Audio_Sounds().assets.empty());
    EXPECT_TRUE(Audio_Sounds().names.empty());
    EXPECT_TRUE(AudioGroup_List().empty());
}

}  // namespace
