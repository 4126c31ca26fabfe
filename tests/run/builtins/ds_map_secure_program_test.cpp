// Machine-bound map files in running games: a map saved by one run loads in
// the next, from the file and from a buffer holding it; once the file is
// edited, or its HMAC removed, it loads as nothing.
#include <gtest/gtest.h>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class DsMapSecureProgram : public ProgramTest {
protected:
    std::string LoadGame()
    {
        return RoomCodeGame("Vault", Call("ds_map_secure_load", {"\"vault.dat\""}) + "    pop.v.v global.m\n" +
                                         "    push.s \"gold\"\n    conv.s.v\n    push.v global.m\n    call.i ds_map_find_value 2\n" +
                                         Show() + "    push.v global.m\n" + Show() +
                                         Call("buffer_load", {"\"vault.dat\""}) + "    call.i ds_map_secure_load_buffer 1\n" +
                                         "    pop.v.v global.b\n    push.s \"gold\"\n    conv.s.v\n    push.v global.b\n"
                                         "    call.i ds_map_find_value 2\n" + Show());
    }
};

TEST_F(DsMapSecureProgram, SavedMapsLoadInTheNextRunAndEditedOnesDoNot)
{
    WriteGame(RoomCodeGame("Vault", Call("ds_map_create") + "    pop.v.v global.m\n" +
                                        Do("ds_map_add", {"0", "\"gold\"", "17"}) +
                                        ShowCall("ds_map_secure_save", {"0", "\"vault.dat\""})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "0\n");
    std::string file = dir + "/save/Vault/vault.dat";
    ASSERT_FALSE(ReadWholeFile(file).empty());

    WriteGame(LoadGame());
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "17\n0\n17\n");

    // The payload is plain base64 anyone can change: the edit is detected.
    RunPythonOracle("import sys, base64\n"
                    "data = open(sys.argv[1], \"rb\").read()\n"
                    "body, mac = data.rsplit(b\".\", 1)\n"
                    "text = base64.b64decode(body[80:]).replace(b\"17\", b\"99\")\n"
                    "open(sys.argv[1], \"wb\").write(body[:80] + base64.b64encode(text) + b\".\" + mac)",
                    "'" + file + "'");
    ASSERT_NE(ReadWholeFile(file).find('.'), std::string::npos);
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_NE(out.find("\n-1\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("99"), std::string::npos) << out;
    EXPECT_EQ(out.find("17"), std::string::npos) << out;
}

}  // namespace
