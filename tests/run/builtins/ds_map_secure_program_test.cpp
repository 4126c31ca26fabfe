// Machine-bound map files in running games: a map saved by one run loads in
// the next, from the file and from a buffer holding it; once the file is
// edited, or its HMAC removed, it loads as nothing; bytes after the file (a
// line break, the rest of a larger buffer) are not part of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class DsMapSecureProgram : public ProgramTest {
protected:
    // Saves a map whose "gold" is 17 as vault.dat.
    static std::string SaveGame()
    {
        return RoomCodeGame("Vault", Call("ds_map_create") + "    pop.v.v global.m\n" +
                                         Do("ds_map_add", {"0", "\"gold\"", "17"}) +
                                         ShowCall("ds_map_secure_save", {"0", "\"vault.dat\""}));
    }
    // Shows "gold" of the map whose id `load` leaves on the stack.
    static std::string ShowGold(const std::string& load)
    {
        return load + "    pop.v.v global.m\n" + ShowCall("ds_map_find_value", {"global.m", "\"gold\""});
    }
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
    WriteGame(SaveGame());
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

// A file followed by other bytes loads, from the file and from a buffer: a
// line break added by an editor, a zero byte ending the text, and a fixed
// buffer larger than the file, its end left zero.
TEST_F(DsMapSecureProgram, FilesFollowedByOtherBytesLoad)
{
    WriteGame(SaveGame());
    ASSERT_EQ(RunHeadless(), 0) << out;
    const std::string save = dir + "/save/Vault/";
    const std::string file = ReadWholeFile(save + "vault.dat");
    ASSERT_FALSE(file.empty());
    const struct {
        const char* name;
        std::string after;
    } tails[] = {{"line.dat", "\n"}, {"zero.dat", std::string(1, '\0')}, {"more.dat", "\r\nnot base64 = at all\n"}};
    std::string body;
    for (const auto& t : tails) {
        std::ofstream(save + t.name, std::ios::binary) << file + t.after;
        body += ShowGold(Call("ds_map_secure_load", {std::string("\"") + t.name + "\""}));
        body += ShowGold(Call("buffer_load", {std::string("\"") + t.name + "\""}) + "    call.i ds_map_secure_load_buffer 1\n");
    }
    body += Store("global.b", "buffer_create", {"4096", "0", "1"}) + Do("buffer_load_ext", {"global.b", "\"vault.dat\"", "0"}) +
            ShowGold(Call("ds_map_secure_load_buffer", {"global.b"}));
    WriteGame(RoomCodeGame("Vault", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "17\n17\n17\n17\n17\n17\n17\n");
}

// The usual load without a hitch: buffer_load_async into a buffer made
// beforehand, larger than the file; the asynchronous event reads the map.
TEST_F(DsMapSecureProgram, AFileLoadedAsynchronouslyIntoALargerBufferLoads)
{
    WriteGame(SaveGame());
    ASSERT_EQ(RunHeadless(), 0) << out;
    const std::string save = dir + "/save/Vault/";
    // asynchronous loads read from the default group's folder
    ASSERT_EQ(std::system(("mkdir -p '" + save + "default' && cp '" + save + "vault.dat' '" + save + "default/'").c_str()), 0);
    WriteGame("header project=Vault version=15 major=2 order=rm_a\n"
              "code Create\n" + Store("global.b", "buffer_create", {"4096", "0", "1"}) +
              Do("buffer_load_async", {"global.b", "\"vault.dat\"", "0", "-1"}) + "    exit.i\nend\n"
              "code Loaded\n" + ShowCall("buffer_get_size", {"global.b"}) +
              ShowGold(Call("ds_map_secure_load_buffer", {"global.b"})) + Do("game_end") + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a other 72 Loaded\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "4096\n17\n");
}

// Maps nested deeper than the JSON parser's default limit (32), up to the
// writer's own limit of 10000 containers: the saved file and the JSON text
// read back whole (each level writes 9 characters around the one inside).
// One level more is reported: json_encode gives "" and the save keeps the
// file it had.
TEST_F(DsMapSecureProgram, MapsNestedToTheLimitLoadBackAndDeeperOnesAreReported)
{
    auto encodedLength = [](const std::string& var) {
        return "    push.v " + var + "\n    call.i json_encode 1\n    call.i string_length 1\n" + Show();
    };
    const std::string oneLevelMore =
        Store("global.next", "ds_map_create") + Do("ds_map_add_map", {"global.cur", "\"k\"", "global.next"});
    for (int depth : {40, 9999}) {
        std::string chain = Call("ds_map_create") + "    pop.v.v global.root\n    push.v global.root\n    pop.v.v global.cur\n" +
                            "    push.i 0\n    pop.v.i global.n\nmore:\n" + oneLevelMore +
                            "    push.v global.next\n    pop.v.v global.cur\n"
                            "    push.v global.n\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.n\n"
                            "    push.v global.n\n    push.i " + std::to_string(depth) + "\n    conv.i.v\n    set.v.v lt\n    bt more\n";
        WriteGame(RoomCodeGame("Vault", chain + encodedLength("global.root") +
                                            Do("ds_map_secure_save", {"global.root", "\"deep.dat\""}) +
                                            Store("global.loaded", "ds_map_secure_load", {"\"deep.dat\""}) +
                                            encodedLength("global.loaded") +
                                            "    push.v global.root\n    call.i json_encode 1\n    call.i json_decode 1\n"
                                            "    pop.v.v global.decoded\n" + encodedLength("global.decoded") +
                                            oneLevelMore + encodedLength("global.root") +
                                            Do("ds_map_secure_save", {"global.root", "\"deep.dat\""}) +
                                            Store("global.loaded", "ds_map_secure_load", {"\"deep.dat\""}) +
                                            encodedLength("global.loaded")));
        ASSERT_EQ(RunHeadless(), 0) << out.substr(0, 2000);
        const std::string whole = std::to_string(9 * depth + 3) + "\n";
        const std::string reported = "Containers nested deeper than 10000 levels cannot be written as JSON";
        if (depth < 9999) {
            EXPECT_EQ(out, whole + whole + whole + std::to_string(9 * depth + 12) + "\n" + std::to_string(9 * depth + 12) + "\n");
            continue;
        }
        EXPECT_EQ(WithoutErrorReports(out), whole + whole + whole + "0\n" + whole) << out.substr(0, 2000);
        size_t first = out.find(reported);
        ASSERT_NE(first, std::string::npos) << out.substr(0, 2000);
        EXPECT_NE(out.find(reported, first + 1), std::string::npos) << "the save reports too";
    }
}

}  // namespace
