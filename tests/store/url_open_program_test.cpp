// url_open of a file beside the game in a running game: the opener gets a
// file address it reads as that file (no host, the absolute path, escapes
// for what a URL cannot hold). A stand-in opener early on PATH parses what
// it is given the way an opener does.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class UrlOpenProgram : public ProgramTest {};

TEST_F(UrlOpenProgram, AFileBesideTheGameOpensAsThatFile)
{
    std::ofstream(dir + "/present.txt") << "here";
    std::ofstream(dir + "/two words#1.txt") << "here";
    // each address: as given, then its scheme, host and whether its path
    // names a file
    const std::string bin = WriteStandInOpener(
        "'%s\\n%s [%s] %s\\n' % (a, u.scheme, u.netloc, os.path.isfile(urllib.parse.unquote(u.path)))");
    WriteGame(RoomCodeGame("Opener", ShowCall("url_open", {"\"present.txt\""})));
    ASSERT_EQ(RunHeadless("PATH='" + bin + "':\"$PATH\""), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n");
    // The opener runs on its own; give it a moment to write.
    auto opened = [&](size_t lines) {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            text = ReadWholeFile(dir + "/opened.txt");
            if (std::count(text.begin(), text.end(), '\n') >= static_cast<long>(lines))
                break;
            usleep(100000);
        }
        return text;
    };
    char real[PATH_MAX];
    ASSERT_NE(realpath(dir.c_str(), real), nullptr);
    const std::string folder = real;
    EXPECT_EQ(opened(2), "file://" + folder + "/present.txt\nfile [] True\n");

    std::remove((dir + "/opened.txt").c_str());
    WriteGame(RoomCodeGame("Opener", ShowCall("url_open", {"\"two words#1.txt\""})));
    ASSERT_EQ(RunHeadless("PATH='" + bin + "':\"$PATH\""), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n");
    EXPECT_EQ(opened(2), "file://" + folder + "/two%20words%231.txt\nfile [] True\n");
}

}  // namespace
