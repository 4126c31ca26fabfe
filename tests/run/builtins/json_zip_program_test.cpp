// JSON and archive built-ins in a running game: json_encode's text read back
// by Python's json module, and an archive made by Python's zipfile unpacked
// into the save folder with its hostile entries refused.
#include <gtest/gtest.h>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class JsonZipProgram : public ProgramTest {};

TEST_F(JsonZipProgram, EncodedTextParsesInPythonAndMatchesTheTextForms)
{
    std::string body = Call("json_decode", {"\"{\\\"a\\\": [1, 2.5, true], \\\"b\\\": {\\\"c\\\": \\\"x/y\\\"}, \\\"n\\\": null}\""}) +
                       "    call.i json_encode 1\n" + Show() +
                       Call("json_decode", {"2"}) + "    call.i json_encode 1\n" + Show() +
                       Call("json_decode", {"\"plain words\""}) + "    call.i json_encode 1\n" + Show() +
                       ShowCall("json_encode", {"12345"});
    WriteGame(RoomCodeGame("JsonGame", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    // Members follow the map's own order (by key hash).
    EXPECT_EQ(out, "{ \"b\": { \"c\": \"x\\/y\" }, \"a\": [ 1.000000, 2.500000, 1.000000 ] }\n"
                   "{ \"default\": \"2.00\" }\n"
                   "{ \"default\": \"plain words\" }\n"
                   "\n");
    std::string parsed = RunPythonOracle("import json, sys\nfor line in sys.stdin.read().splitlines()[:3]:\n"
                                         "    print(json.dumps(json.loads(line), sort_keys=True))",
                                         "< '" + dir + "/out.txt'");
    EXPECT_EQ(parsed, "{\"a\": [1.0, 2.5, 1.0], \"b\": {\"c\": \"x/y\"}}\n{\"default\": \"2.00\"}\n{\"default\": \"plain words\"}\n");
}

TEST_F(JsonZipProgram, ArchivesUnpackIntoTheSaveFolderWithoutEscaping)
{
    RunPythonOracle("import zipfile, sys\n"
                    "z = zipfile.ZipFile(sys.argv[1], \"w\")\n"
                    "z.writestr(\"level/one.txt\", \"first\")\n"
                    "z.writestr(\"level/\", \"\")\n"
                    "z.writestr(\"empty.txt\", \"\")\n"
                    "z.writestr(\"../x\", \"escaped\")\n"
                    "z.close()",
                    "'" + dir + "/pack.zip'");
    WriteGame(RoomCodeGame("ZipGame", ShowCall("zip_unzip", {"\"pack.zip\"", "\"unpacked\""}) +
                                          ShowCall("zip_unzip", {"\"nothing.zip\"", "\"unpacked\""})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "4\n0\n");
    EXPECT_EQ(ReadWholeFile(dir + "/save/ZipGame/unpacked/level/one.txt"), "first");
    EXPECT_NE(std::system(("test -e '" + dir + "/save/ZipGame/unpacked/empty.txt'").c_str()), 0);
    EXPECT_NE(std::system(("find '" + dir + "' -name x | grep -q .").c_str()), 0) << "an entry escaped its folder";
}

}  // namespace
