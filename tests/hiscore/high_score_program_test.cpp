// "hiscore.dat" in a running game: the file in the save folder is loaded at
// start-up and, while the table did not change, left exactly as it was at
// shutdown, whether it is a table or damaged bytes.
#include <gtest/gtest.h>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// Adds no members, so whatever the tests share between steps comes from ProgramTest.
class HighScoreProgram : public ProgramTest {};

TEST_F(HighScoreProgram, UnchangedTablesLeaveTheirFileAlone)
{
    // Each row is a four-byte name length, the name padded with 0xF0 to a multiple of four, and a
    // four-byte score: "ab" takes two padding bytes and scores 7, then a nameless row scores 3.
    // The explicit sizes keep the zero bytes, which would otherwise end the strings. The game
    // writes ten rows, so rewriting this two-row file would show.
    const std::string valid = std::string("HISC\x18\0\0\0", 8) + std::string("\x02\0\0\0ab\xf0\xf0\x07\0\0\0", 12) +
                              std::string("\0\0\0\0\x03\0\0\0", 8);
    // The damaged files are a name length of 0xFFFFFFFF, a file that ends inside the four-letter
    // mark, and 70,000 filler bytes whose first name length reads as 0x01010101.
    const std::string cases[] = {valid, std::string("HISC\x08\0\0\0\xff\xff\xff\xff", 12), std::string("HIS"),
                                 std::string("HISC\x08\0\0\0", 8) + std::string(70000, '\x01')};
    WriteGame(RoomCodeGame("Scores", "    push.s \"ran\"\n    conv.s.v\n" + Show()));
    std::string folder = dir + "/save/Scores";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    for (const std::string& bytes : cases) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the game starts, and each case replaces the previous file.
        std::ofstream(folder + "/hiscore.dat", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(RunHeadless(), 0) << out;
        EXPECT_EQ(out, "ran\n");
        EXPECT_EQ(ReadWholeFile(folder + "/hiscore.dat"), bytes);
    }
}

// The built-ins change the table; the file written at shutdown is read back
// by an independent struct reader.
TEST_F(HighScoreProgram, BuiltinsFillTheTableAndItsFile)
{
    // The default name is set before the clear so that the empty rows take it. Equal scores keep
    // their order of arrival: ann stays second and cy comes third, both with 100. Row 11 lies past
    // the table and answers 0.
    std::string body = Do("highscore_set_strings", {"\"Top\"", "\"nobody\"", "\"esc\""}) + Do("highscore_clear") +
                       Do("highscore_add", {"\"ann\"", "100"}) + Do("highscore_add", {"\"bob\"", "300"}) +
                       Do("highscore_add", {"\"cy\"", "100"}) + Do("highscore_add", {"\"abcde\"", "50"}) +
                       ShowCall("highscore_name", {"1"}) + ShowCall("highscore_value", {"1"}) +
                       ShowCall("highscore_name", {"3"}) + ShowCall("highscore_name", {"10"}) +
                       ShowCall("highscore_value", {"11"});
    WriteGame(RoomCodeGame("Scores", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "bob\n300\ncy\nnobody\n0\n");
    std::ofstream(dir + "/reader.py") << "import struct, sys\n"
                                         "d = open(sys.argv[1], \"rb\").read()\n"
                                         "assert d[:4] == b\"HISC\" and struct.unpack_from(\"<I\", d, 4)[0] == len(d)\n"
                                         "p = 8\nrows = []\n"
                                         "for _ in range(10):\n"
                                         "    n = struct.unpack_from(\"<I\", d, p)[0]; p += 4\n"
                                         "    name = d[p:p + n].decode(); pad = d[p + n:p + (n + 3) // 4 * 4]\n"
                                         "    assert set(pad) <= {0xF0}\n"
                                         "    p += (n + 3) // 4 * 4\n"
                                         "    rows.append((name, struct.unpack_from(\"<i\", d, p)[0])); p += 4\n"
                                         "assert p == len(d)\nprint(rows[:5], rows[9])\n";
    EXPECT_EQ(RunPythonOracle("exec(open(\"" + dir + "/reader.py\").read())", "'" + dir + "/save/Scores/hiscore.dat'"),
              "[('bob', 300), ('ann', 100), ('cy', 100), ('abcde', 50), ('nobody', 0)] ('nobody', 0)\n");
}

}  // namespace
