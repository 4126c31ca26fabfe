// sprite_add and background_add of http URLs in a running game against a
// loopback Python server, beside loads from the game folder and the save
// folder: the image-loaded event's map, the frames that arrive, and the
// answers for a missing file (404) and a body that is no image.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "graphics/images/image_write.h"
#include "net/http/loopback_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

void WritePng(const std::string& path, int width, int height, uint32_t rgba)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, rgba);
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(pixels.data(), width, height, &png));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

class ImageDownloadProgram : public LoopbackProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        mkdir((dir + "/web").c_str(), 0700);
        WritePng(dir + "/web/three.png", 96, 32, 0xFF0000FFu);
        std::ofstream(dir + "/web/text.png") << "this is no image";
        StartServer("image_server.py", {dir + "/web", dir + "/port"});
    }
};

// Three sprite downloads (a 96 x 32 strip cut into three frames, a missing
// file, a body that is no image) and one background download; each event
// prints its map as JSON and the frame count (or width) the resource has
// then. Loads from the game folder and the save folder print at once.
TEST_F(ImageDownloadProgram, SpritesAndBackgroundsFromUrlsAndFolders)
{
    mkdir((dir + "/save").c_str(), 0700);
    mkdir((dir + "/save/Download").c_str(), 0700);
    WritePng(dir + "/game.png", 8, 4, 0xFF00FF00u);
    WritePng(dir + "/save/Download/saved.png", 6, 2, 0xFFFF0000u);
    std::string create =
        "    push.i 0\n    pop.v.i global.done\n" + ShowCall("sprite_add", {Url("/three.png"), "3", "0", "0", "0", "0"}) +
        ShowCall("sprite_get_number", {"0"}) +  // nothing yet
        ShowCall("sprite_add", {Url("/missing.png"), "1", "0", "0", "0", "0"}) +
        ShowCall("sprite_add", {Url("/text.png"), "1", "0", "0", "0", "0"}) +
        ShowCall("background_add", {Url("/three.png?bg"), "0", "0"}) +
        ShowCall("sprite_add", {"\"game.png\"", "1", "0", "0", "0", "0"}) + ShowCall("sprite_get_width", {"3"}) +
        ShowCall("sprite_add", {"\"saved.png\"", "2", "0", "0", "0", "0"}) + ShowCall("sprite_get_width", {"4"});
    std::string loaded =
        "    push.v builtin.async_load\n    call.i json_encode 1\n" + Show() +
        "    push.s \"id\"\n    conv.s.v\n    push.v builtin.async_load\n    call.i ds_map_find_value 2\n"
        "    call.i sprite_get_number 1\n" + Show() +
        "    push.s \"id\"\n    conv.s.v\n    push.v builtin.async_load\n    call.i ds_map_find_value 2\n"
        "    call.i background_get_width 1\n" + Show() +
        "    push.v global.done\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.done\n"
        "    push.v global.done\n    push.i 4\n    conv.i.v\n    set.v.v eq\n    bf wait\n"
        "    call.i game_end 0\n    popz.v\nwait:\n";
    WriteGame("header project=Download version=15 major=2 order=rm_a\n"
              "code D_Create\n" + create + "    exit.i\nend\n"
              "code D_Loaded\n" + loaded + "    exit.i\nend\n"
              "object obj_d\nevent obj_d create 0 D_Create\nevent obj_d other 60 D_Loaded\n"
              "room rm_a speed=60\ninstance rm_a obj_d 0 0\n");
    ASSERT_EQ(RunWindowed("-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::istringstream lines(out);
    std::vector<std::string> l;
    for (std::string line; std::getline(lines, line);)
        l.push_back(line);
    ASSERT_GE(l.size(), 9u + 12u) << out;
    // Immediate answers: the new indices, nothing loaded yet, the local files.
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 9),
              (std::vector<std::string>{"0", "0", "1", "2", "0", "3", "8", "4", "3"}))
        << out;
    // Events in any order: check each map with Python's json module.
    std::string events;
    for (size_t i = 9; i + 2 < l.size() + 1; i += 3)
        events += l[i] + "\t" + l[i + 1] + "\t" + l[i + 2] + "\n";
    std::ofstream(dir + "/events.txt") << events;
    std::ofstream(dir + "/check.py")
        << "import json, sys\n"
           "port = sys.argv[2]\n"
           "seen = {}\n"
           "for line in open(sys.argv[1]).read().splitlines():\n"
           "    m, frames, width = line.split('\\t')\n"
           "    m = json.loads(m)\n"
           "    seen[m['filename'].rsplit('/', 1)[1]] = (m, frames, width)\n"
           "base = 'http://127.0.0.1:' + port + '/'\n"
           "want = {'three.png': (0, 200, 0, '3'), 'missing.png': (1, 404, -1, '0'), 'text.png': (2, 200, -1, '0')}\n"
           "ok = len(seen) == 4 and seen.get('three.png?bg', ({}, 0, 0))[2] == '96'\n"
           "ok = ok and seen['three.png?bg'][0].get('status') == 0\n"
           "print(sorted(seen))\n"
           "for m, frames, width in seen.values():\n"
           "    ok = ok and set(m) == {'filename', 'id', 'http_status', 'status'} and m['filename'].startswith(base)\n"
           "for name, (sid, http, status, frames) in want.items():\n"
           "    m, f, w = seen.get(name, ({}, None, None))\n"
           "    ok = ok and m.get('id') == sid and m.get('http_status') == http and m.get('status') == status\n"
           "    ok = ok and f == frames\n"
           "print('ok' if ok else 'bad: %r' % seen)\n";
    std::system(("/usr/bin/python3 '" + dir + "/check.py' '" + dir + "/events.txt' " + port + " > '" + dir +
                 "/check.txt' 2>&1")
                    .c_str());
    std::string check = ReadWholeFile(dir + "/check.txt");
    EXPECT_NE(check.find("\nok\n"), std::string::npos) << check << out;
    // an engine log line: in the debug log, not on the terminal
    std::string debug = ReadWholeFile(dir + "/debug.txt");
    EXPECT_NE(debug.find("Failed to decode data in Sprite_Add"), std::string::npos) << debug;
    EXPECT_EQ(ReadWholeFile(dir + "/stdout.txt").find("Failed to decode data"), std::string::npos);
}

}  // namespace
