// sprite_add and background_add of http URLs in a running game against a
// loopback Python server, beside loads from the game folder and the save
// folder: the image-loaded event's map, the frames that arrive, the frame
// the image and its event arrive in, and the answers for a missing file
// (404) and a body that is no image.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "net/http/loopback_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// A width x height image of one colour.
std::vector<uint32_t> Filled(int width, int height, uint32_t rgba)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), rgba);
}

class ImageDownloadProgram : public LoopbackProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        mkdir((dir + "/web").c_str(), 0700);
        WritePng("web/three.png", 96, 32, Filled(96, 32, 0xFF0000FFu));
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
    WritePng("game.png", 8, 4, Filled(8, 4, 0xFF00FF00u));
    WritePng("save/Download/saved.png", 6, 2, Filled(6, 2, 0xFFFF0000u));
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
    // an engine log line: in the debug log, and in a window on the terminal too
    std::string debug = ReadWholeFile(dir + "/debug.txt");
    EXPECT_NE(debug.find("Failed to decode data in Sprite_Add"), std::string::npos) << debug;
    EXPECT_NE(ReadWholeFile(dir + "/stdout.txt").find("Failed to decode data in Sprite_Add"), std::string::npos);
}

// Shows `tag` and each value after it, blank-separated; each value is the
// lines that leave it on the stack.
std::string ShowLine(const std::string& tag, const std::vector<std::string>& values)
{
    std::string lines = "    push.s \"" + tag + "\"\n    conv.s.v\n";
    for (const std::string& v : values)
        lines += "    push.s \" \"\n    conv.s.v\n    add.v.v\n" + v + "    call.i string 1\n    add.v.v\n";
    return lines + Show();
}

std::string AsyncValue(const std::string& key)
{
    return "    push.s \"" + key + "\"\n    conv.s.v\n    push.v builtin.async_load\n    call.i ds_map_find_value 2\n";
}

// One download per game, watched frame by frame: each draw event draws the
// resource into a cleared surface and shows "draw <frame> <pixel>"; the
// image-loaded event shows "event <frame> <status> <http_status> <size>",
// the size being the sprite's frame count or the background's width then.
// The game ends two frames after the event.
struct WatchedDownload {
    const char* name;
    const char* path;
    bool sprite;
    bool loads;
};

class ImageDownloadFrames : public ImageDownloadProgram, public ::testing::WithParamInterface<WatchedDownload> {};

TEST_P(ImageDownloadFrames, ImageArrivesInTheFrameOfItsEvent)
{
    const WatchedDownload& c = GetParam();
    std::string add = c.sprite ? Call("sprite_add", {Url(c.path), "3", "0", "0", "0", "0"})
                               : Call("background_add", {Url(c.path), "0", "0"});
    std::string draw = c.sprite ? Do("draw_sprite", {"global.res", "0", "0", "0"})
                                : Do("draw_background", {"global.res", "0", "0"});
    std::string size = c.sprite ? "sprite_get_number" : "background_get_width";
    std::string source =
        // draw_background draws a background in a package of major version 1
        "header project=Frames version=15 major=1 order=rm_a\n"
        "code F_Create\n    push.i 0\n    pop.v.i global.frame\n    push.i -1\n    pop.v.i global.fired\n" + add +
        "    pop.v.v global.res\n" + Call("surface_create", {"16", "16"}) + "    pop.v.v global.surf\n    exit.i\nend\n"
        "code F_Begin\n    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
        "    push.v global.frame\n    push.i 1200\n    conv.i.v\n    set.v.v gt\n    bf going\n" + Do("game_end") +
        "going:\n    exit.i\nend\n"
        "code F_Draw\n" + Do("surface_set_target", {"global.surf"}) + Do("draw_clear_alpha", {"0", "0"}) + draw +
        Do("surface_reset_target") +
        ShowLine("draw", {"    push.v global.frame\n", Call("surface_getpixel", {"global.surf", "1", "1"})}) +
        "    push.v global.fired\n    push.i 0\n    conv.i.v\n    set.v.v lt\n    bt keep\n"
        "    push.v global.frame\n    push.v global.fired\n    push.i 1\n    conv.i.v\n    add.v.v\n    set.v.v gt\n"
        "    bf keep\n" + Do("game_end") + "keep:\n    exit.i\nend\n"
        "code F_Loaded\n" +
        ShowLine("event", {"    push.v global.frame\n", AsyncValue("status"), AsyncValue("http_status"),
                           AsyncValue("id") + "    call.i " + size + " 1\n"}) +
        "    push.v global.frame\n    pop.v.v global.fired\n    exit.i\nend\n"
        "object obj_f\nevent obj_f create 0 F_Create\nevent obj_f step 1 F_Begin\nevent obj_f draw 0 F_Draw\n"
        "event obj_f other 60 F_Loaded\nroom rm_a speed=60\ninstance rm_a obj_f 0 0\n";
    WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    std::istringstream lines(out);
    int eventFrame = -1, drawnBefore = 0, drawnWith = -1;
    std::string event;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag;
        int frame = 0;
        words >> tag >> frame;
        if (tag == "event") {
            EXPECT_EQ(eventFrame, -1) << "a second event\n" << out;
            eventFrame = frame;
            std::getline(words, event);
        } else if (tag == "draw") {
            long pixel = 0;
            words >> pixel;
            if (eventFrame < 0)
                drawnBefore += pixel != 0;
            else if (frame == eventFrame)
                drawnWith = pixel != 0;
        }
    }
    ASSERT_GE(eventFrame, 1) << out;
    // Nothing draws before the event; a loaded image draws in its frame.
    EXPECT_EQ(drawnBefore, 0) << out;
    EXPECT_EQ(drawnWith, c.loads ? 1 : 0) << out;
    std::string loaded = c.sprite ? " 3" : " 96";
    EXPECT_EQ(event, c.loads ? " 0 200" + loaded : " -1 404 0") << out;
}

INSTANTIATE_TEST_SUITE_P(Downloads, ImageDownloadFrames,
                         ::testing::Values(WatchedDownload{"Sprite", "/three.png", true, true},
                                           WatchedDownload{"Background", "/three.png", false, true},
                                           WatchedDownload{"MissingSprite", "/missing.png", true, false},
                                           WatchedDownload{"MissingBackground", "/missing.png", false, false}),
                         [](const ::testing::TestParamInfo<WatchedDownload>& info) { return info.param.name; });

}  // namespace
