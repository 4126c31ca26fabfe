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

// A map nested deeper than the JSON parser's default limit (32) but within
// what the writer puts out: its saved file and its JSON text read back whole.
TEST_F(DsMapSecureProgram, MapsNestedFortyDeepLoadBack)
{
    std::string chain = Call("ds_map_create") + "    pop.v.v global.root\n    push.v global.root\n    pop.v.v global.cur\n" +
                        "    push.i 0\n    pop.v.i global.n\nmore:\n" + Store("global.next", "ds_map_create") +
                        Do("ds_map_add_map", {"global.cur", "\"k\"", "global.next"}) +
                        "    push.v global.next\n    pop.v.v global.cur\n"
                        "    push.v global.n\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.n\n"
                        "    push.v global.n\n    push.i 40\n    conv.i.v\n    set.v.v lt\n    bt more\n";
    auto encodedLength = [](const std::string& var) {
        return "    push.v " + var + "\n    call.i json_encode 1\n    call.i string_length 1\n" + Show();
    };
    WriteGame(RoomCodeGame("Vault", chain + encodedLength("global.root") +
                                        Do("ds_map_secure_save", {"global.root", "\"deep.dat\""}) +
                                        Store("global.loaded", "ds_map_secure_load", {"\"deep.dat\""}) +
                                        encodedLength("global.loaded") +
                                        "    push.v global.root\n    call.i json_encode 1\n    call.i json_decode 1\n"
                                        "    pop.v.v global.decoded\n" + encodedLength("global.decoded")));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "363\n363\n363\n");
}

}  // namespace
