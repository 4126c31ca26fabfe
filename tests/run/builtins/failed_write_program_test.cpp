// Every way a game writes a file reports a write that fails, as a text file
// does: "Error! failed to write file '<path>'" on the debug console. The file
// keeps what it held and the game goes on. The failures here come from the
// file-size limit, which a full disk would give as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class FailedWriteProgram : public ProgramTest {};

constexpr int kLimit = 32768;      // bytes a file of the run may hold
const std::string kBig = "40000";  // bytes of the buffers and texts written
constexpr int kNoiseSide = 128;    // the noise image's PNG is far above the limit

// An opaque image of noise, which PNG cannot compress.
std::vector<uint32_t> Noise()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kNoiseSide) * kNoiseSide);
    uint32_t seed = 12345;
    for (uint32_t& p : pixels) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) | 0xFF000000u;
    }
    return pixels;
}

// Each write goes past the limit over a file that the save folder already
// holds: buffer saves, an async save, a secure map, an INI and a binary file
// at close, and the saved images of a sprite, a surface and the screen.
TEST_F(FailedWriteProgram, EveryWritePastTheFileSizeLimitIsReportedAndKeepsTheOldFile)
{
    const std::string save = dir + "/save/FailedWrites/";
    const std::vector<std::string> files = {"buffer_save.bin", "buffer_save_ext.bin", "default/async.bin", "secure.dat",
                                            "ini.ini",         "bin.bin",             "sprite_save.png",   "surface_save.png",
                                            "screen_save.png"};
    ASSERT_EQ(std::system(("mkdir -p '" + save + "default'").c_str()), 0);
    // The binary file is opened to read and write, so it starts big itself.
    for (const std::string& f : files)
        std::ofstream(save + f) << (f == "bin.bin" ? std::string(40000, 'o') : "old");
    WritePng("noise.png", kNoiseSide, kNoiseSide, Noise());

    const std::string create =
        Store("global.spr", "sprite_add", {"\"noise.png\"", "1", "0", "0", "0", "0"}) +
        Store("global.surf", "surface_create", {std::to_string(kNoiseSide), std::to_string(kNoiseSide)}) +
        Store("global.big", "string_repeat", {"\"x\"", kBig}) +
        Store("global.b", "buffer_create", {kBig, "0", "1"}) +
        Do("buffer_save", {"global.b", "\"buffer_save.bin\""}) +
        Do("buffer_save_ext", {"global.b", "\"buffer_save_ext.bin\"", "0", kBig}) +
        Do("buffer_save_async", {"global.b", "\"async.bin\"", "0", kBig}) +
        Store("global.m", "ds_map_create") + Do("ds_map_add", {"global.m", "\"k\"", "global.big"}) +
        Do("ds_map_secure_save", {"global.m", "\"secure.dat\""}) +
        Do("ini_open", {"\"ini.ini\""}) + Do("ini_write_string", {"\"s\"", "\"k\"", "global.big"}) + Do("ini_close") +
        Store("global.h", "file_bin_open", {"\"bin.bin\"", "2"}) + Do("file_bin_write_byte", {"global.h", "65"}) +
        Do("file_bin_close", {"global.h"}) +
        Do("sprite_save", {"global.spr", "0", "\"sprite_save.png\""});
    const std::string draw = Do("draw_sprite", {"global.spr", "0", "0", "0"}) + Do("surface_set_target", {"global.surf"}) +
                             Do("draw_sprite", {"global.spr", "0", "0", "0"}) + Do("surface_reset_target");
    const std::string gui = Do("surface_save", {"global.surf", "\"surface_save.png\""}) +
                            Do("screen_save", {"\"screen_save.png\""}) + Push("\"still running\"") + Show() + Do("game_end");
    WriteGame(DrawEventGame("FailedWrites", 2, create, draw, gui, 160, 160));
    ASSERT_EQ(RunHeadless("prlimit --fsize=" + std::to_string(kLimit) + " --", "-debugoutput trace.txt"), 0)
        << ReadWholeFile(dir + "/stderr.txt");

    EXPECT_NE(out.find("still running\n"), std::string::npos) << out;
    const std::string trace = ReadWholeFile(dir + "/trace.txt");
    for (const std::string& f : files) {
        EXPECT_NE(trace.find("Error! failed to write file '" + save + f + "'\n"), std::string::npos) << f << "\n" << trace;
        EXPECT_EQ(ReadWholeFile(save + f), f == "bin.bin" ? std::string(40000, 'o') : "old") << f;
    }
    // No temporary of a failed write stays: the top level holds the files
    // and the "default" folder, which holds the async one.
    EXPECT_EQ(FolderEntries(save).size(), files.size()) << "a temporary stayed";
    EXPECT_EQ(FolderEntries(save + "default"), std::vector<std::string>{"async.bin"});
}

// A name a folder holds cannot be written over: a saved model and the
// high-score table written at the end report it the same way.
TEST_F(FailedWriteProgram, AModelAndTheHighScoreTableOverAFolderAreReported)
{
    const std::string save = dir + "/save/Taken/";
    ASSERT_EQ(std::system(("mkdir -p '" + save + "model.txt' '" + save + "hiscore.dat'").c_str()), 0);
    WriteGame(RoomCodeGame("Taken", Store("global.m", "d3d_model_create") + Do("d3d_model_save", {"global.m", "\"model.txt\""}) +
                                        Do("highscore_add", {"\"me\"", "10"}) + Push("\"still running\"") + Show()));
    ASSERT_EQ(RunHeadless("", "-debugoutput trace.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "still running\n");
    const std::string trace = ReadWholeFile(dir + "/trace.txt");
    for (const char* f : {"model.txt", "hiscore.dat"})
        EXPECT_NE(trace.find("Error! failed to write file '" + save + f + "'\n"), std::string::npos) << f << "\n" << trace;
}

}  // namespace
