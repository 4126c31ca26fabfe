// JSON and archive built-ins in a running game: json_encode's text read back
// by Python's json module, and archives made by Python's zipfile unpacked
// into the save folder: hostile and damaged entries refused by name, large
// ones inflated straight into their files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class JsonZipProgram : public ProgramTest {
protected:
    // Makes `dir`/NAME with Python's zipfile: small.txt, then big.bin of
    // `bytes` zeros (a few kilobytes once packed).
    void PackZeros(const std::string& name, long bytes)
    {
        RunPythonOracle("import zipfile, sys\n"
                        "z = zipfile.ZipFile(sys.argv[1], \"w\", zipfile.ZIP_DEFLATED)\n"
                        "z.writestr(\"small.txt\", \"ok\")\n"
                        "with z.open(\"big.bin\", \"w\") as f:\n"
                        "    left = int(sys.argv[2])\n"
                        "    while left > 0:\n"
                        "        f.write(bytes(min(left, 1 << 20)))\n"
                        "        left -= 1 << 20\n"
                        "z.close()",
                        "'" + dir + "/" + name + "' " + std::to_string(bytes));
    }
};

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
    EXPECT_EQ(out, "zip_unzip: entry '../x' would leave the target folder; not written\n3\n0\n");
    EXPECT_EQ(ReadWholeFile(dir + "/save/ZipGame/unpacked/level/one.txt"), "first");
    EXPECT_NE(std::system(("test -e '" + dir + "/save/ZipGame/unpacked/empty.txt'").c_str()), 0);
    EXPECT_NE(std::system(("find '" + dir + "' -name x | grep -q .").c_str()), 0) << "an entry escaped its folder";
}

// Each entry is inflated straight into its file: an entry many times the
// size of every buffer, and many times its packed size, unpacks whole with
// about the memory of a small one.
TEST_F(JsonZipProgram, LargeEntriesUnpackWholeWithSmallMemory)
{
    constexpr long kBytes = 48L << 20;
    PackZeros("small.zip", 1000);
    PackZeros("large.zip", kBytes);
    long baseKb = 0, peakKb = 0;
    WriteGame(RoomCodeGame("ZipGame", ShowCall("zip_unzip", {"\"small.zip\"", "\"unpacked\""})));
    ASSERT_EQ(RunHeadlessMeasured(&baseKb), 0) << out;
    WriteGame(RoomCodeGame("ZipGame", ShowCall("zip_unzip", {"\"large.zip\"", "\"unpacked\""})));
    ASSERT_EQ(RunHeadlessMeasured(&peakKb), 0) << out;
    EXPECT_EQ(out, "2\n");
    std::string big = ReadWholeFile(dir + "/save/ZipGame/unpacked/big.bin");
    EXPECT_EQ(static_cast<long>(big.size()), kBytes);
    EXPECT_EQ(big.find_first_not_of('\0'), std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir + "/save/ZipGame/unpacked/small.txt"), "ok");
    EXPECT_LT(peakKb, baseKb + kBytes / 1024 / 3) << "KB; unpacking a small archive peaks at " << baseKb;
}

// An entry whose data fails its check, or runs past the size it gives, is
// not written: one line names it, the count leaves it out, and the file of
// its name from before stays as it was, with nothing left beside it.
TEST_F(JsonZipProgram, DamagedEntriesAreNamedAndNotCounted)
{
    RunPythonOracle("import zipfile, struct, sys\n"
                    "path = sys.argv[1]\n"
                    "z = zipfile.ZipFile(path, \"w\", zipfile.ZIP_DEFLATED)\n"
                    "z.writestr(\"good.txt\", \"good\")\n"
                    "z.writestr(\"crc.txt\", \"checked data \" * 100)\n"
                    "z.writestr(\"long.txt\", \"L\" * 5000)\n"
                    "z.close()\n"
                    "data = bytearray(open(path, \"rb\").read())\n"
                    "# flips bits of the CRC of an entry, or sets the size it gives, in its\n"
                    "# local header (name at 30, length at 26) and its central one (46, 28)\n"
                    "def patch(name, crc_flip, size):\n"
                    "    for sig, name_at, length_at, crc_at, size_at in ((b\"PK\\x03\\x04\", 30, 26, 14, 22),\n"
                    "                                                     (b\"PK\\x01\\x02\", 46, 28, 16, 24)):\n"
                    "        i = data.find(sig)\n"
                    "        while i >= 0:\n"
                    "            length = struct.unpack_from(\"<H\", data, i + length_at)[0]\n"
                    "            if bytes(data[i + name_at:i + name_at + length]) == name:\n"
                    "                crc = struct.unpack_from(\"<I\", data, i + crc_at)[0]\n"
                    "                struct.pack_into(\"<I\", data, i + crc_at, crc ^ crc_flip)\n"
                    "                if size is not None:\n"
                    "                    struct.pack_into(\"<I\", data, i + size_at, size)\n"
                    "            i = data.find(sig, i + 4)\n"
                    "patch(b\"crc.txt\", 0x1234, None)\n"
                    "patch(b\"long.txt\", 0, 1000)\n"
                    "open(path, \"wb\").write(data)",
                    "'" + dir + "/damaged.zip'");
    const std::string folder = dir + "/save/ZipGame/unpacked";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/crc.txt") << "old";
    WriteGame(RoomCodeGame("ZipGame", ShowCall("zip_unzip", {"\"damaged.zip\"", "\"unpacked\""})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    std::istringstream lines(out);
    std::vector<std::string> shown;
    for (std::string line; std::getline(lines, line);)
        shown.push_back(line);
    ASSERT_EQ(shown.size(), 3u) << out;
    EXPECT_EQ(shown[0].rfind("zip_unzip: entry 'crc.txt' ", 0), 0u) << out;
    EXPECT_EQ(shown[1].rfind("zip_unzip: entry 'long.txt' ", 0), 0u) << out;
    EXPECT_EQ(shown[2], "1");
    EXPECT_EQ(ReadWholeFile(folder + "/good.txt"), "good");
    EXPECT_EQ(ReadWholeFile(folder + "/crc.txt"), "old");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"crc.txt", "good.txt"}));
}

// An entry the disk cannot take (here a file size limit stands for a full
// disk) is named in one line and left out of the count, and the file of its
// name from before stays as it was.
TEST_F(JsonZipProgram, EntriesTheDiskCannotTakeAreNamedAndKeepTheOldFile)
{
    PackZeros("pack.zip", 16L << 20);
    const std::string folder = dir + "/save/ZipGame/unpacked";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/big.bin") << "old";
    WriteGame(RoomCodeGame("ZipGame", ShowCall("zip_unzip", {"\"pack.zip\"", "\"unpacked\""})));
    // at most a few megabytes a file; the signal that passing it sends is ignored
    ASSERT_EQ(RunHeadless("sh -c 'trap \"\" XFSZ; ulimit -f 4096; exec \"$0\" \"$@\"'"), 0) << out;
    EXPECT_EQ(out, "zip_unzip: entry 'big.bin' could not be written (is the disk full?); not written\n1\n");
    EXPECT_EQ(ReadWholeFile(folder + "/big.bin"), "old");
    EXPECT_EQ(ReadWholeFile(folder + "/small.txt"), "ok");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"big.bin", "small.txt"}));
}

}  // namespace
