// Constant pushes and variable pops in whole games: assembled room code run
// by the kinet program headless.
#include <gtest/gtest.h>

#include <fstream>

#include "package_test_util.h"
#include "program_test_util.h"
#include "script_lines.h"

namespace {

using script_lines::RoomCodeGame;
using script_lines::Show;

class PushPopProgram : public ProgramTest {};

// A string table entry of 0 is a string the package leaves out: the package
// loads, and pushing that string gives the empty (null) string.
TEST_F(PushPopProgram, StringTableEntryOfZeroPushesTheNullString)
{
    pkgbuild::PackageBuilder package;
    std::string error;
    const std::string code = "    push.s \"gone\"\n    conv.s.v\n    call.i string_length 1\n" + Show() +
                             "    push.s \"after\"\n    conv.s.v\n" + Show();
    ASSERT_TRUE(pkgbuild::Source_Parse(RoomCodeGame("PushPop", code), package, &error)) << error;
    const int32_t gone = package.AddString("gone");
    std::vector<uint8_t> bytes = package.Build();
    TestPutU32(bytes, TestChunk(bytes, "STRG") + 4 + 4 * static_cast<size_t>(gone), 0);
    std::ofstream(dir + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(RunHeadless(), 0);
    EXPECT_EQ(out, "0\nafter\n");
}

// A bool item stores true for any non-zero word, in the operand-first and
// the value-first form of pop.
TEST_F(PushPopProgram, PoppedBoolItemStoresTrueForAnyNonZeroWord)
{
    // push of a bool constant (type 4) holding 5
    const std::string pushBool5 = "    .word 0xC0040000 5\n";
    // pop.i.b into global variable 100000 (flag, the game's only global)
    const std::string valueFirst = "    .word 0x4542FFFB 0xA00186A0\n";
    // shows global.flag + 10
    const std::string showSum = "    push.v global.flag\n    push.d 10\n    conv.d.v\n    add.v.v\n" + Show();
    const std::string code = pushBool5 + "    pop.v.b global.flag\n" + showSum + "    push.d 0\n    pop.v.d global.flag\n" +
                             pushBool5 + valueFirst + showSum;
    WriteGame(RoomCodeGame("PushPop", code));
    EXPECT_EQ(RunHeadless(), 0);
    EXPECT_EQ(out, "11\n11\n");
}

}  // namespace
