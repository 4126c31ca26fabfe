// The instance save record read back by an independent Python struct reader,
// the round trip through Deserialise, variable values, and instance copies.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/capturing_console.h"
#include "core/stream_python_oracle.h"
#include "core/value_test_buffer.h"
#include "world/instance_work.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

using RecordBuffer = ByteBuffer;

class InstanceSaveTest : public WorldTest {
protected:
    // Every field gets a value of its own, exactly representable in float.
    void Fill(CInstance* i)
    {
        i->id = 100123;
        i->deactivated = true;
        i->objectIndex = 7;
        i->spriteIndex = 12;
        i->imageIndex = 2.5f;
        i->imageSpeed = 0.25f;
        i->imageXScale = -1.5f;
        i->imageYScale = 3.0f;
        i->imageAngle = 45.5f;
        i->imageAlpha = 0.75f;
        i->imageBlend = 0xFFEEDDu;
        i->maskIndex = -1;
        i->depth = -100.0f;
        i->i_precise = true;
        float v = 1.0f;
        for (float* f : {&i->x, &i->y, &i->xstart, &i->ystart, &i->xprevious, &i->yprevious, &i->direction, &i->speed,
                         &i->friction, &i->gravityDirection, &i->gravity, &i->hspeed, &i->vspeed})
            *f = (v += 1.125f);
        i->bboxLeft = -3;
        i->bboxRight = 40;
        i->bboxTop = -5;
        i->bboxBottom = 60;
        i->visible = false;
        i->solid = true;
        i->persistent = true;
        for (int k = 0; k < 12; ++k)
            i->alarms[k] = k * 10 - 1;
        i->markedForDestruction = true;
        i->pathIndex = 4;
        i->pathPosition = 0.5f;
        i->pathPositionPrevious = 0.375f;
        i->pathSpeed = 2.0f;
        i->pathScale = 1.25f;
        i->pathOrientation = 90.0f;
        i->pathEndAction = 3;
        i->i_pathxstart = 16.0f;
        i->i_pathystart = 32.0f;
        i->timelineIndex = 2;
        i->i_timelineprevious = 5.0f;
        i->timelinePosition = 6.0f;
        i->timelineSpeed = 0.5f;
        i->timelineRunning = true;
        i->timelineLoop = false;
        i->i_outside = true;
    }
};

// Field order of the record: read back by Python's struct module.
constexpr const char* kRecordFormat = "<4i6fIifi13f4i3i12iii5fi2fi3f3i";

TEST_F(InstanceSaveTest, RecordLayoutMatchesAnIndependentStructReader)
{
    CInstance* inst = MakeInstance(1, -1);
    Fill(inst);
    RecordBuffer buffer;
    inst->Serialise(&buffer);
    ASSERT_EQ(buffer.bytes.size(), static_cast<size_t>(INSTANCE_SAVE_RECORD_SIZE));  // no variables: exactly 252
    const std::string path = ::testing::TempDir() + "world_instance_record.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(buffer.bytes.data()),
                                                static_cast<std::streamsize>(buffer.bytes.size()));
    const std::string out = RunPythonOracle(
        std::string("import struct,sys\nd=open(sys.argv[1],\"rb\").read()\nf=\"") + kRecordFormat +
            "\"\nprint(struct.calcsize(f))\nprint(\" \".join(repr(x) for x in struct.unpack(f,d)))",
        path);
    ASSERT_FALSE(out.empty()) << "python3 did not run";
    std::istringstream lines(out);
    int size = 0;
    lines >> size;
    EXPECT_EQ(size, INSTANCE_SAVE_RECORD_SIZE);
    std::vector<double> got;
    for (double d; lines >> d;)
        got.push_back(d);
    std::vector<double> expected = {100123, 1, 7, 12, 2.5, 0.25, -1.5, 3.0, 45.5, 0.75, double(0xFFEEDD), -1, -100, 1};
    float v = 1.0f;
    for (int k = 0; k < 13; ++k)
        expected.push_back(v += 1.125f);
    for (double d : {-3.0, 40.0, -5.0, 60.0, 0.0, 1.0, 1.0})
        expected.push_back(d);
    for (int k = 0; k < 12; ++k)
        expected.push_back(k * 10 - 1);
    for (double d : {1.0, 4.0, 0.5, 0.375, 2.0, 1.25, 90.0, 3.0, 16.0, 32.0, 2.0, 5.0, 6.0, 0.5, 1.0, 0.0, 1.0})
        expected.push_back(d);
    EXPECT_EQ(got, expected);
}

TEST_F(InstanceSaveTest, RecordAndVariablesRoundTrip)
{
    CObject* o = MakeObject(7);
    CInstance* source = MakeInstance(1, -1);
    Fill(source);
    source->deactivated = false;
    source->EnsureSlots(3);
    *source->GetSlotDirect(0) = RValue_Real(8.5);
    *source->GetSlotDirect(1) = RValue_String("seven");
    // slot 2 never written: saved and restored unset
    RecordBuffer buffer;
    source->Serialise(&buffer);
    EXPECT_GT(buffer.bytes.size(), static_cast<size_t>(INSTANCE_SAVE_RECORD_SIZE));
    int32_t count;
    std::memcpy(&count, &buffer.bytes[INSTANCE_SAVE_RECORD_SIZE], 4);
    EXPECT_EQ(count, 3);

    auto* copy = new CInstance(0, 0, 0, 0, false);
    copy->EnsureSlots(3);
    copy->Deserialise(&buffer, true);
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    EXPECT_EQ(copy->id, 100123);
    EXPECT_EQ(copy->i_object, o);
    EXPECT_EQ(o->instances.size(), 1u);  // joined its object's lists
    EXPECT_EQ(copy->spriteIndex, 12);    // the stored sprite, not the object's
    EXPECT_EQ(copy->depth, -100.0f);
    EXPECT_EQ(copy->vspeed, source->vspeed);
    EXPECT_EQ(copy->bboxBottom, 60);
    EXPECT_EQ(copy->imageBlend, 0xFFEEDDu);
    EXPECT_EQ(std::vector<int32_t>(copy->alarms, copy->alarms + 12), std::vector<int32_t>(source->alarms, source->alarms + 12));
    EXPECT_TRUE(copy->timelineRunning);
    EXPECT_TRUE(copy->i_outside);
    EXPECT_EQ(copy->i_pathystart, 32.0f);
    EXPECT_EQ(RValue_ToReal(copy->GetSlotDirect(0)), 8.5);
    EXPECT_STREQ(RValue_GetString(copy->GetSlotDirect(1)), "seven");
    EXPECT_EQ(RValue_Kind(*copy->GetSlotDirect(2)), VALUE_UNSET);
    delete copy;
}

TEST_F(InstanceSaveTest, DeactivatedAndMismatchedRecordsLoadAsStored)
{
    CObject* o = MakeObject(7);
    CInstance* source = MakeInstance(1, -1);
    Fill(source);  // deactivated
    source->EnsureSlots(2);
    *source->GetSlotDirect(1) = RValue_Real(4);
    RecordBuffer buffer;
    source->Serialise(&buffer);
    auto* copy = new CInstance(0, 0, 0, 0, false);
    copy->EnsureSlots(3);
    CapturingConsole console;
    tagIConsole* saved = DebugConsole;
    DebugConsole = &console;
    copy->Deserialise(&buffer, true);
    DebugConsole = saved;
    EXPECT_EQ(console.text, "WARNING! game_load variable mismatch - unpredictable results!");
    EXPECT_TRUE(copy->deactivated);
    EXPECT_TRUE(o->instances.empty());  // a deactivated instance stays out of the lists
    EXPECT_EQ(RValue_ToReal(copy->GetSlotDirect(1)), 4.0);
    // a record cut short reads what is there and stops
    RecordBuffer shortBuffer;
    shortBuffer.bytes.assign(buffer.bytes.begin(), buffer.bytes.begin() + 100);
    auto* partial = new CInstance(0, 0, 0, 0, false);
    partial->Deserialise(&shortBuffer, false);
    EXPECT_EQ(partial->id, 100123);
    delete partial;
    delete copy;
}

TEST_F(InstanceSaveTest, CopyTakesStateAndVariablesButKeepsItsOwnSerial)
{
    CObject* o = MakeObject(7);
    g_EventPassCounter = 5;
    CInstance* source = MakeInstance(100001, 7);
    Fill(source);
    source->deactivated = false;
    source->markedForDestruction = false;
    source->objectIndex = 7;
    source->EnsureSlots(2);
    *source->GetSlotDirect(0) = RValue_String("kept");
    *source->GetSlotDirect(40) = RValue_Real(12);  // beyond the dense slots
    source->i_carried = true;
    g_EventPassCounter = 9;
    auto* copy = new CInstance(0, 0, 100002, 7, false);
    EXPECT_EQ(o->instances.size(), 1u);
    copy->Assign(source, true);
    EXPECT_EQ(copy->id, 100123);  // the caller restores its own id when it wants
    EXPECT_EQ(copy->i_serial, 9u);
    EXPECT_FALSE(copy->i_carried);
    EXPECT_EQ(copy->x, source->x);
    EXPECT_EQ(copy->pathScale, 1.25f);
    EXPECT_EQ(copy->timelineIndex, 2);
    EXPECT_EQ(copy->alarms[11], 109);
    EXPECT_EQ(o->instances.size(), 2u);
    EXPECT_STREQ(RValue_GetString(copy->GetSlotDirect(0)), "kept");
    EXPECT_EQ(RValue_ToReal(copy->GetSlotDirect(40)), 12.0);
    // the copy shares nothing: changing it leaves the source alone
    RValue_Clear(copy->GetSlotDirect(0));
    EXPECT_STREQ(RValue_GetString(source->GetSlotDirect(0)), "kept");
    delete copy;
    EXPECT_EQ(o->instances.size(), 1u);
    g_EventPassCounter = 0;
}

// A frame start may leave the copy of the position into the previous one
// owed (made when next read or changed): a record and a copy carry the
// previous position the game sees, and an instance loaded or assigned over
// one that owed a copy keeps the previous position it was given.
TEST_F(InstanceSaveTest, OwedPreviousPositionsSaveAndCopyAsTheGameSeesThem)
{
    MakeObject(7);
    ActiveInstanceList list;
    CInstance* moved = MakeInstance(100001, 7, 5, 6);
    moved->SetPosition(9, 7);           // moved since the last frame start
    CInstance* saved = MakeInstance(100004, 7, 5, 6);
    saved->SetPosition(9, 7);
    CInstance* kept = MakeInstance(100002, 7, 5, 6);
    kept->SetPosition(9, 7);
    CInstance* target = MakeInstance(100003, 7, 40, 40);
    target->SetPosition(41, 41);
    for (CInstance* i : {moved, saved, kept, target})
        list.Append(i);
    InstanceWork_OwePrevious(list);     // a frame start: each owes its copy
    kept->SetXPrevious(3);              // set during the frame, after the copy
    kept->SetYPrevious(4);

    auto* copy = new CInstance(0, 0, 0, 7, false);
    copy->Assign(moved, false);
    EXPECT_EQ(copy->xprevious, 9.0f);
    EXPECT_EQ(copy->yprevious, 7.0f);

    RecordBuffer record;
    saved->Serialise(&record);
    auto* loaded = new CInstance(0, 0, 0, 7, false);
    loaded->Deserialise(&record, false);
    EXPECT_EQ(loaded->xprevious, 9.0f);
    EXPECT_EQ(loaded->yprevious, 7.0f);

    RecordBuffer keptRecord;
    kept->Serialise(&keptRecord);
    target->Deserialise(&keptRecord, false);
    target->SetPosition(50, 50);        // an owed copy left on it would take 9, 7
    EXPECT_EQ(target->xprevious, 3.0f);
    EXPECT_EQ(target->yprevious, 4.0f);

    for (CInstance* i : {moved, saved, kept, target})
        list.Remove(i);
    delete loaded;
    delete copy;
}

}  // namespace
