// Resources made and changed at run time in a running game with a device:
// sprites from files, surfaces and the screen, frames added and merged,
// alpha taken from another sprite, backgrounds from colours, gradients,
// files and surfaces, sprite fonts and legacy sounds from files. The PNG
// files the game writes are read back with PIL and compared with the
// pixels they must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "graphics/images/image_write.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// An argument: a number, a text in double quotes, or "self.x" for a variable.
std::string Arg(const std::string& a)
{
    if (a.rfind("self.", 0) == 0)
        return "    push.v " + a + "\n";
    return Push(a);
}

std::string CallV(const std::string& fn, const std::vector<std::string>& args)
{
    std::string lines;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        lines += Arg(*it);
    return lines + "    call.i " + fn + " " + std::to_string(args.size()) + "\n";
}
std::string ShowV(const std::string& fn, const std::vector<std::string>& args) { return CallV(fn, args) + Show(); }
std::string DoV(const std::string& fn, const std::vector<std::string>& args) { return CallV(fn, args) + "    popz.v\n"; }
std::string Keep(const std::string& fn, const std::vector<std::string>& args, const std::string& var)
{
    return CallV(fn, args) + "    pop.v.v self." + var + "\n";
}

// strip.png: 8 x 4, two 4 x 4 frames. Frame 0 red with pixel (0, 0) at
// alpha 128; frame 1 pixel (x, y) = (x * 40, y * 50, 200).
std::vector<uint8_t> StripRGBA()
{
    std::vector<uint8_t> p(8 * 4 * 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* q = &p[(y * 8 + x) * 4];
            if (x < 4) {
                q[0] = 255, q[1] = 0, q[2] = 0, q[3] = (x == 0 && y == 0) ? 128 : 255;
            } else {
                q[0] = static_cast<uint8_t>((x - 4) * 40), q[1] = static_cast<uint8_t>(y * 50), q[2] = 200, q[3] = 255;
            }
        }
    return p;
}

// A mono 16-bit WAVE image of 800 samples of a square wave.
std::vector<uint8_t> Wave()
{
    const uint32_t samples = 800, rate = 8000, bytes = samples * 2;
    std::vector<uint8_t> w(44 + bytes);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&w[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&w[at], &v, 2); };
    std::memcpy(&w[0], "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(&w[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&w[36], "data", 4);
    put32(40, bytes);
    for (uint32_t i = 0; i < samples; ++i)
        put16(44 + i * 2, static_cast<uint16_t>((i / 10) % 2 ? 8000 : -8000));
    return w;
}

class ResourceEditProgram : public ProgramTest {
protected:
    // A headless game whose room creation code runs `body`, with one object
    // (obj_t, index 0) and no sprites of its own.
    void WriteRoomCodeGame(const std::string& body)
    {
        WriteFiles();
        WriteGame("header project=Edit window=64x48 version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
                  "    exit.i\nend\nobject obj_t\nroom rm_a width=64 height=48 speed=60 code=RoomCode\n");
    }
    // A game whose first draw event runs `body` and ends the game.
    void WriteDrawGame(const std::string& body)
    {
        WriteGame("header project=Edit window=64x48 version=15 major=2 order=rm_a\n"
                  "code E_Draw\n" + body + "    call.i game_end 0\n    popz.v\n    exit.i\nend\n"
                  "object obj_e\nevent obj_e draw 0 E_Draw\n"
                  "room rm_a width=64 height=48 speed=60\ninstance rm_a obj_e 0 0\n");
        WriteFiles();
    }
    // strip.png and beep.wav beside the package.
    void WriteFiles()
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(StripRGBA().data(), 8, 4, &png));
        std::ofstream(dir + "/strip.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        std::vector<uint8_t> wav = Wave();
        std::ofstream(dir + "/beep.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), wav.size());
    }
    // The printed lines that are not part of an error report.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        std::string line;
        bool report = false;
        while (std::getline(in, line)) {
            if (line.rfind("ERROR!!!", 0) == 0)
                report = true;
            else if (report && !line.empty() && line.find_first_not_of('#') == std::string::npos)
                report = false;
            else if (!report && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }
    // The largest texture side the run's device reported, as the size
    // message in debug.txt gives it; "" without the message.
    std::string LargestSide() const
    {
        const std::string key = "exceeds maximum texture size of ";
        std::string debug = ReadWholeFile(dir + "/debug.txt");
        size_t at = debug.find(key);
        return at == std::string::npos ? "" : debug.substr(at + key.size(), debug.find('\n', at) - at - key.size());
    }
    // Runs the Python checks (PIL) over the save folder; "" when all pass.
    std::string CheckPngs(const std::string& checks)
    {
        std::string program =
            "import sys\nfrom PIL import Image\nimport numpy as np\n"
            "save = sys.argv[1]\ngame = sys.argv[2]\n"
            "def px(name):\n    return np.asarray(Image.open(save + '/' + name).convert('RGBA')).astype(int)\n"
            "strip = np.asarray(Image.open(game + '/strip.png').convert('RGBA')).astype(int)\n"
            "bad = []\n"
            "def expect(what, ok):\n    (None if ok else bad.append(what))\n" +
            checks + "print('\\n'.join(bad) if bad else 'ok')\n";
        std::ofstream(dir + "/check.py") << program;
        std::string cmd = "/usr/bin/python3 '" + dir + "/check.py' '" + dir + "/save/Edit' '" + dir + "' > '" + dir +
                          "/check.txt' 2>&1";
        std::system(cmd.c_str());
        std::string result = ReadWholeFile(dir + "/check.txt");
        return result == "ok\n" ? "" : result;
    }
};

TEST_F(ResourceEditProgram, SpritesFromFilesSurfacesAndTheScreen)
{
    std::string body =
        ShowV("sprite_add", {"\"strip.png\"", "2", "0", "0", "0", "0"}) +             // 0
        ShowV("sprite_get_number", {"0"}) + ShowV("sprite_get_width", {"0"}) +          // 2, 4
        DoV("sprite_save", {"0", "1", "\"frame1.png\""}) + DoV("sprite_save_strip", {"0", "\"strip0.png\""}) +
        ShowV("sprite_duplicate", {"0"}) +                                              // 1
        DoV("sprite_merge", {"1", "0"}) + ShowV("sprite_get_number", {"1"}) +          // 4
        DoV("sprite_save_strip", {"1", "\"merged.png\""}) +
        DoV("sprite_merge", {"1", "99"}) +
        // A 6 x 6 surface cleared to blue (0xBBGGRR 0xFF0000).
        Keep("surface_create", {"6", "6"}, "s") + DoV("surface_set_target", {"self.s"}) +
        DoV("draw_clear_alpha", {"16711680", "1"}) + DoV("surface_reset_target", {}) +
        ShowV("sprite_create_from_surface", {"self.s", "0", "0", "6", "6", "0", "0", "1", "2"}) +  // 2
        ShowV("sprite_get_width", {"2"}) + ShowV("sprite_get_xoffset", {"2"}) +
        ShowV("sprite_get_preload", {"2"}) +                                           // 6, 1, 0
        DoV("sprite_save", {"2", "0", "\"surface.png\""}) +
        // A rectangle reaching past the surface keeps the size asked for.
        ShowV("sprite_create_from_surface", {"self.s", "4", "4", "5", "5", "0", "0", "0", "0"}) +  // 3
        ShowV("sprite_get_width", {"3"}) +                                             // 5
        // A missing surface still gives a new, empty sprite.
        ShowV("sprite_create_from_surface", {"999", "0", "0", "4", "4", "0", "0", "0", "0"}) +  // 4
        ShowV("sprite_get_number", {"4"}) +                                            // 0
        // A 3 x 3 frame added to the 6 x 6 sprite is stretched to 6 x 6.
        DoV("sprite_add_from_surface", {"2", "self.s", "0", "0", "3", "3", "0", "0"}) +
        ShowV("sprite_get_number", {"2"}) + ShowV("sprite_get_width", {"2"}) +        // 2, 6
        // Alpha of the merged copy from the loaded sprite's brightness.
        DoV("sprite_set_alpha_from_sprite", {"1", "0"}) + DoV("sprite_save_strip", {"1", "\"alpha.png\""}) +
        // The screen: this draw event draws into the application surface.
        DoV("draw_clear", {"65280"}) +
        // A rectangle reaching past the top left corner keeps its part on the screen.
        ShowV("sprite_create_from_screen", {"-2", "-1", "6", "4", "0", "0", "0", "0"}) +  // 5
        ShowV("sprite_get_width", {"5"}) + ShowV("sprite_get_preload", {"5"}) +            // 4, 1
        DoV("sprite_save", {"5", "0", "\"screen.png\""}) +
        ShowV("sprite_create_from_screen", {"5000", "0", "4", "4", "0", "0", "0", "0"}) +  // 6
        ShowV("sprite_get_number", {"6"}) +                                             // 0
        DoV("sprite_add_from_screen", {"6", "0", "0", "2", "2", "0", "0"}) +
        ShowV("sprite_get_number", {"6"}) + ShowV("sprite_get_width", {"6"}) +        // 1, 2
        // A rectangle wholly left of the screen captures nothing.
        ShowV("sprite_create_from_screen", {"-50", "0", "40", "4", "0", "0", "0", "0"}) +  // 7
        ShowV("sprite_get_number", {"7"}) +                                             // 0
        // The current form of sprite_add loads without preloading.
        ShowV("sprite_get_preload", {"0"});                                           // 0
    WriteDrawGame(body);
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> expected = {"0", "2", "4", "1", "4", "2", "6", "1", "0", "3", "5", "4", "0",
                                         "2", "6", "5", "4", "1", "6", "0", "1", "2", "7", "0", "0"};
    EXPECT_EQ(Lines(), expected) << out;
    EXPECT_NE(out.find("Cannot merge to or from non-existing sprite"), std::string::npos) << out;
    EXPECT_EQ(CheckPngs("expect('frame1', (px('frame1.png') == strip[:, 4:8]).all())\n"
                        "expect('strip', (px('strip0.png') == strip).all())\n"
                        "expect('merged', (px('merged.png') == np.concatenate([strip, strip], axis=1)).all())\n"
                        "s = px('surface.png')\n"
                        "expect('surface', s.shape == (6, 6, 4) and (s == [0, 0, 255, 255]).all())\n"
                        "a = px('alpha.png')\n"
                        "src = np.concatenate([strip, strip], axis=1)\n"
                        "bright = (src[:, :, 0] + src[:, :, 1] + src[:, :, 2]) // 3\n"
                        "expect('alpha rgb', (a[:, :, :3] == src[:, :, :3]).all())\n"
                        "expect('alpha', (a[:, :, 3] == np.minimum(src[:, :, 3], bright)).all())\n"
                        "c = px('screen.png')\n"
                        "expect('screen', c.shape == (3, 4, 4) and (c == [0, 255, 0, 255]).all())\n"),
              "");
}

// sprite_collision_mask with precise kind 0 compares each pixel's alpha
// bits, left in place at the top of the word, with the tolerance: every
// tolerance from 0 to 255 makes every pixel of alpha 1 or more solid; only a
// tolerance that reaches into the alpha bits (0xC8000000, passed as the
// 32-bit integer -939524096) keeps alpha above 200 alone.
TEST_F(ResourceEditProgram, PreciseMaskToleranceComparesTheAlphaBitsInPlace)
{
    // alphas.png: 4 x 1 white pixels of alpha 0, 1 (1/255), 64 (0.25), 255.
    const uint8_t alphas[] = {0, 1, 64, 255};
    std::vector<uint8_t> rgba;
    for (uint8_t a : alphas)
        rgba.insert(rgba.end(), {255, 255, 255, a});
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(rgba.data(), 4, 1, &png));
    std::ofstream(dir + "/alphas.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // The sprite keeps the file's alpha (remove-background off); an
    // instance of obj_t wears it at (0, 0).
    std::string body = Keep("sprite_add", {"\"alphas.png\"", "1", "0", "0", "0", "0"}, "spr") +
                       DoV("object_set_sprite", {"0", "self.spr"}) + ShowV("instance_create", {"0", "0", "0"});
    const std::vector<std::string> tolerances = {"0", "1", "200", "255", "-939524096"};
    for (const std::string& tolerance : tolerances) {
        body += DoV("sprite_collision_mask", {"self.spr", "0", "1", "0", "0", "0", "0", "0", tolerance});
        for (int x = 0; x < 4; ++x)
            body += ShowV("collision_point", {std::to_string(x), "0", "0", "1", "0"});
    }
    WriteRoomCodeGame(body);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1 + 4 * tolerances.size()) << out;
    const std::string id = lines[0], none = "-4";
    // Rows: tolerance; columns: pixels of alpha 0, 1, 64, 255.
    const std::vector<std::vector<std::string>> solid = {{none, id, id, id},
                                                         {none, id, id, id},
                                                         {none, id, id, id},
                                                         {none, id, id, id},
                                                         {none, none, none, id}};
    for (size_t t = 0; t < tolerances.size(); ++t)
        for (size_t x = 0; x < 4; ++x)
            EXPECT_EQ(lines[1 + t * 4 + x], solid[t][x]) << "tolerance " << tolerances[t] << ", alpha " << int(alphas[x]);
}

// Captures of a surface keep the size asked for: what lies off the surface
// is zero (transparent black), what lies on it comes from the matching
// place. A negative x or y reads from 0. A sprite frame past the 32767
// pixels a side its page entry holds is refused with a report, as is a
// capture past what an image may hold, before anything is read: the sprite
// has no frame. A background past the largest texture side takes its own
// clamped, solid image and message.
TEST_F(ResourceEditProgram, SurfaceCapturesKeepTheSizeAskedFor)
{
    const std::string red = "255", blue = "16711680", green = "65280", white = "16777215";
    // The 10 x 10 surface s: columns 0-4 red, 5-9 blue, rows 8-9 white;
    // copied from cleared surfaces, so no edge depends on rasterising.
    auto cleared = [&](const std::string& var, const char* w, const char* h, const std::string& colour) {
        return Keep("surface_create", {w, h}, var) + DoV("surface_set_target", {"self." + var}) +
               DoV("draw_clear_alpha", {colour, "1"}) + DoV("surface_reset_target", {});
    };
    // The sprite drawn at (0, 0) on a 12 x 12 green surface, read back at
    // the given points.
    auto drawn = [&](const std::string& sprite, const std::vector<std::pair<int, int>>& points) {
        std::string lines = DoV("surface_set_target", {"self.t"}) + DoV("draw_clear_alpha", {green, "1"}) +
                            DoV("draw_sprite", {sprite, "0", "0", "0"}) + DoV("surface_reset_target", {});
        for (auto [x, y] : points)
            lines += ShowV("surface_getpixel", {"self.t", std::to_string(x), std::to_string(y)});
        return lines;
    };
    auto size = [](const std::string& sprite) {
        return ShowV("sprite_get_number", {sprite}) + ShowV("sprite_get_width", {sprite}) +
               ShowV("sprite_get_height", {sprite});
    };
    std::string body =
        cleared("s", "10", "10", red) + cleared("u", "5", "10", blue) + cleared("w", "10", "2", white) +
        cleared("t", "12", "12", green) + DoV("surface_copy", {"self.s", "5", "0", "self.u"}) +
        DoV("surface_copy", {"self.s", "0", "8", "self.w"}) +
        ShowV("surface_getpixel", {"self.s", "4", "0"}) + ShowV("surface_getpixel", {"self.s", "5", "7"}) +
        ShowV("surface_getpixel", {"self.s", "9", "8"}) +
        // 6 x 10 at (5, 0): columns 0-4 from the surface's 5-9, column 5 zero.
        Keep("sprite_create_from_surface", {"self.s", "5", "0", "6", "10", "0", "0", "0", "0"}, "a") + size("self.a") +
        drawn("self.a", {{0, 0}, {4, 7}, {4, 8}, {5, 0}}) + DoV("sprite_save", {"self.a", "0", "\"a.png\""}) +
        // 4 x 8 at (3, 4): rows 0-3 from 4-7, rows 4-5 white, rows 6-7 zero.
        Keep("sprite_create_from_surface", {"self.s", "3", "4", "4", "8", "0", "0", "0", "0"}, "b") + size("self.b") +
        drawn("self.b", {{1, 0}, {2, 3}, {3, 5}, {0, 6}}) + DoV("sprite_save", {"self.b", "0", "\"b.png\""}) +
        // (-2, -3): read from (0, 0) at the size asked for.
        Keep("sprite_create_from_surface", {"self.s", "-2", "-3", "6", "10", "0", "0", "0", "0"}, "c") +
        size("self.c") + drawn("self.c", {{4, 0}, {5, 0}, {0, 8}}) +
        // A frame added to a sprite without frames gives it the size asked for.
        Keep("sprite_create_from_surface", {"999", "0", "0", "4", "4", "0", "0", "0", "0"}, "d") +
        DoV("sprite_add_from_surface", {"self.d", "self.s", "5", "0", "6", "10", "0", "0"}) + size("self.d") +
        Keep("background_create_from_surface", {"self.s", "5", "0", "6", "10", "0", "0"}, "g") +
        ShowV("background_get_width", {"self.g"}) + ShowV("background_get_height", {"self.g"}) +
        // Sides past what a frame or an image holds, past the largest
        // texture side.
        Keep("sprite_create_from_surface", {"self.s", "0", "0", "100000", "10", "0", "0", "0", "0"}, "e") +
        size("self.e") +
        DoV("sprite_add_from_surface", {"self.a", "self.s", "0", "0", "10", "2147483647", "0", "0"}) +
        ShowV("sprite_get_number", {"self.a"}) +
        Keep("background_create_from_surface", {"self.s", "0", "0", "100000", "10", "0", "0"}, "h") +
        ShowV("background_get_width", {"self.h"}) + ShowV("background_get_height", {"self.h"}) +
        // A rectangle that starts past the surface's edge captures nothing.
        Keep("sprite_create_from_surface", {"self.s", "10", "0", "4", "4", "0", "0", "0", "0"}, "f") +
        ShowV("sprite_get_number", {"self.f"});
    WriteRoomCodeGame(body);
    ASSERT_EQ(RunHeadless("", "-debugoutput debug.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string most = LargestSide();
    std::vector<std::string> expected = {red, blue, white,
                                         "1", "6", "10", blue, blue, white, green,
                                         "1", "4", "8", red, blue, white, green,
                                         "1", "6", "10", red, blue, white,
                                         "1", "6", "10",
                                         "6", "10",
                                         "0", "1", "1",  // no frame: the new sprite's 1 x 1
                                         "1",
                                         most, "10",
                                         "0"};
    EXPECT_EQ(Lines(), expected) << out;
    const std::string reports[] = {
        "Sprite frames of 100000 x 10 pixels are larger than 32767 a side\n",
        "sprite_add_from_surface: an image of 10 x 2147483647 pixels is too large\n",
        "Error creating background: image width or height exceeds maximum texture size of " + most + "\n"};
    for (const std::string& m : reports)
        EXPECT_NE(ReadWholeFile(dir + "/debug.txt").find(m), std::string::npos) << m;
    EXPECT_EQ(CheckPngs("a = px('a.png')\n"
                        "expect('a size', a.shape == (10, 6, 4))\n"
                        "expect('a inside', (a[:8, :5] == [0, 0, 255, 255]).all() and (a[8:, :5] == 255).all())\n"
                        "expect('a outside', (a[:, 5] == 0).all())\n"
                        "b = px('b.png')\n"
                        "expect('b size', b.shape == (8, 4, 4))\n"
                        "expect('b inside', (b[:4, :2] == [255, 0, 0, 255]).all() and "
                        "(b[:4, 2:] == [0, 0, 255, 255]).all() and (b[4:6] == 255).all())\n"
                        "expect('b outside', (b[6:] == 0).all())\n"),
              "");
}

// Textures take any side up to the device's largest (16384 on common GL
// devices), not only up to the 8192 used when a device reports none.
TEST_F(ResourceEditProgram, TexturesUpToTheDevicesLargestSide)
{
    const std::string red = "255", green = "65280";
    std::vector<uint8_t> wide(9000 * 10 * 4);
    for (size_t i = 0; i < wide.size(); i += 4)
        wide[i] = 255, wide[i + 3] = 255;
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(wide.data(), 9000, 10, &png));
    std::ofstream(dir + "/wide.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::string body =
        // Past every device's side: a colour background cut to the largest
        // side, a surface that exists at its size without a device texture.
        ShowV("background_create_colour", {"100000", "10", green}) + ShowV("background_get_width", {"0"}) +
        ShowV("surface_create", {"100000", "10"}) +
        // 9000 wide.
        Keep("surface_create", {"9000", "10"}, "s") + ShowV("surface_get_width", {"self.s"}) +
        ShowV("surface_get_height", {"self.s"}) + DoV("surface_set_target", {"self.s"}) +
        DoV("draw_clear_alpha", {red, "1"}) + DoV("surface_reset_target", {}) +
        ShowV("surface_getpixel", {"self.s", "8999", "9"}) +
        Keep("sprite_create_from_surface", {"self.s", "0", "0", "9000", "10", "0", "0", "0", "0"}, "a") +
        ShowV("sprite_get_width", {"self.a"}) + DoV("sprite_save", {"self.a", "0", "\"a.png\""}) +
        Keep("background_create_from_surface", {"self.s", "0", "0", "9000", "10", "0", "0"}, "b") +
        ShowV("background_get_width", {"self.b"}) +
        Keep("sprite_add", {"\"wide.png\"", "1", "0", "0", "0", "0"}, "c") + ShowV("sprite_get_width", {"self.c"}) +
        Keep("background_add", {"\"wide.png\"", "0", "0"}, "d") + ShowV("background_get_width", {"self.d"}) +
        DoV("background_save", {"self.d", "\"d.png\""}) +
        Keep("background_create_colour", {"9000", "10", green}, "e") + ShowV("background_get_width", {"self.e"});
    WriteRoomCodeGame(body);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u) << out;
    // The colour background past every side is cut to the device's largest.
    std::string most = lines[1];
    if (ReadWholeFile(dir + "/stderr.txt").find("No OpenGL context could be made") != std::string::npos)
        GTEST_SKIP() << "no GL device: the largest side stays 8192";
    EXPECT_GE(std::stoi(most), 9000) << "the device's largest side";
    std::vector<std::string> expected = {"0", most, "0", "9000", "10", red, "9000", "9000", "9000", "9000", "9000"};
    EXPECT_EQ(lines, expected) << out;
    EXPECT_EQ(CheckPngs("a = px('a.png')\n"
                        "expect('a', a.shape == (10, 9000, 4) and (a == [255, 0, 0, 255]).all())\n"
                        "d = px('d.png')\n"
                        "expect('d', d.shape == (10, 9000, 4) and (d == [255, 0, 0, 255]).all())\n"),
              "");
}

// An image wider than the device's largest texture side is a sprite of its
// own size: its texture is cut to the largest side and drawing steps through
// it by that texture's texels, so the sprite is drawn at its full width with
// its pixels where they belong up to the cut. A surface past the largest
// side exists at its size and cannot be drawn into unless the device holds
// it.
TEST_F(ResourceEditProgram, ImagesWiderThanTheDeviceKeepTheirSize)
{
    const std::string red = "255", green = "65280", blue = "16711680", black = "0";
    // 16385 x 2: red up to column 16369, green up to 16383, blue in 16384.
    const int width = 16385;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * 2 * 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            p[x < 16370 ? 0 : x < 16384 ? 1 : 2] = 255;
            p[3] = 255;
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(rgba.data(), width, 2, &png));
    std::ofstream(dir + "/wide.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::string body =
        // The device's largest side, as a colour background past it takes.
        Keep("background_create_colour", {"100000", "10", green}, "m") + ShowV("background_get_width", {"self.m"}) +
        Keep("sprite_add", {"\"wide.png\"", "1", "0", "0", "0", "0"}, "c") + ShowV("sprite_get_width", {"self.c"}) +
        ShowV("sprite_get_height", {"self.c"}) +
        // The share of its texture the image covers, times 16384.
        Keep("sprite_get_texture", {"self.c", "0"}, "t") + CallV("texture_get_width", {"self.t"}) +
        "    push.d 16384\n    conv.d.v\n    mul.v.v\n" + Show() +
        // Drawn 16360 pixels to the left on a black 40 x 2 surface.
        Keep("surface_create", {"40", "2"}, "d") + DoV("surface_set_target", {"self.d"}) +
        DoV("draw_clear_alpha", {black, "1"}) + DoV("draw_sprite", {"self.c", "0", "-16360", "0"}) +
        DoV("surface_reset_target", {});
    for (const char* x : {"5", "9", "10", "23", "25", "39"})
        for (const char* y : {"0", "1"})
            body += ShowV("surface_getpixel", {"self.d", x, y});
    body += ShowV("surface_getpixel", {"self.d", "24", "0"}) +
            // A surface past the largest side.
            Keep("surface_create", {"20000", "10"}, "e") + ShowV("surface_exists", {"self.e"}) +
            ShowV("surface_get_width", {"self.e"}) + ShowV("surface_get_height", {"self.e"}) +
            ShowV("surface_set_target", {"self.e"}) + ShowV("surface_reset_target", {});
    WriteRoomCodeGame(body);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    if (ReadWholeFile(dir + "/stderr.txt").find("No OpenGL context could be made") != std::string::npos)
        GTEST_SKIP() << "no GL device";
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 22u) << out;
    const int most = std::stoi(lines[0]);
    EXPECT_EQ(lines[1], "16385");
    EXPECT_EQ(lines[2], "2");
    EXPECT_EQ(lines[3], std::to_string(16384LL * width / std::min(most, width)));
    lines.erase(lines.begin() + 3);
    // Columns 16365 and 16369 red, 16370 and 16383 green, then the sprite's
    // end: nothing past its 16385 columns.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 15),
              (std::vector<std::string>{red, red, red, red, green, green, green, green, black, black, black, black}));
    // Column 16384: the image's own blue where the device holds it, else
    // sampled from the cut texture; drawn either way.
    if (most >= width)
        EXPECT_EQ(lines[15], blue);
    else
        EXPECT_NE(lines[15], black);
    const std::string fits = most >= 20000 ? "1" : "0";
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 16, lines.end()),
              (std::vector<std::string>{"1", "20000", "10", fits, fits}))
        << "surface_create answers a surface";
}

TEST_F(ResourceEditProgram, BackgroundsMadeAtRunTime)
{
    std::string body =
        ShowV("background_create_colour", {"5", "3", "65280"}) +                       // 0
        ShowV("background_get_width", {"0"}) + DoV("background_save", {"0", "\"colour.png\""}) +
        ShowV("background_create_gradient", {"4", "2", "255", "16711680", "0"}) +     // 1
        ShowV("background_get_height", {"1"}) + DoV("background_save", {"1", "\"gradient.png\""}) +
        ShowV("background_add", {"\"strip.png\"", "0", "0"}) +                          // 2
        ShowV("background_get_width", {"2"}) + DoV("background_save", {"2", "\"file.png\""}) +
        ShowV("background_add", {"\"missing.png\"", "0", "0"}) +                         // -1
        ShowV("background_duplicate", {"2"}) +                                           // 3
        ShowV("background_delete", {"3"}) + ShowV("background_exists", {"3"}) +        // 1, 0
        ShowV("background_delete", {"3"}) +                                              // 0
        Keep("surface_create", {"6", "6"}, "s") + DoV("surface_set_target", {"self.s"}) +
        DoV("draw_clear_alpha", {"255", "1"}) + DoV("surface_reset_target", {}) +
        ShowV("background_create_from_surface", {"self.s", "1", "1", "3", "2", "0", "0"}) +  // 4
        ShowV("background_get_width", {"4"}) + DoV("background_save", {"4", "\"surface.png\""}) +
        DoV("background_assign", {"0", "2"}) + ShowV("background_get_width", {"0"}) +  // 8
        DoV("background_set_alpha_from_background", {"0", "1"}) +
        ShowV("background_replace", {"1", "\"strip.png\"", "0", "0"}) + ShowV("background_get_width", {"1"}) +
        ShowV("background_replace", {"1", "\"missing.png\"", "0", "0"}) + ShowV("background_get_width", {"1"}) +
        DoV("background_save", {"9", "\"none.png\""});
    WriteDrawGame(body);
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> expected = {"0", "5", "1", "2", "2", "8", "-1", "3", "1", "0", "0", "4", "3", "8",
                                         "1", "8", "0", "8"};
    EXPECT_EQ(Lines(), expected) << out;
    for (const char* m : {"Trying to delete non-existing background.", "Trying to save non-existing background bitmap."})
        EXPECT_NE(out.find(m), std::string::npos) << m;
    EXPECT_EQ(CheckPngs("c = px('colour.png')\n"
                        "expect('colour', c.shape == (3, 5, 4) and (c == [0, 255, 0, 255]).all())\n"
                        "g = px('gradient.png')\n"
                        "expect('gradient', g.shape == (2, 4, 4) and list(g[0, 0]) == [255, 0, 0, 255])\n"
                        "expect('file', (px('file.png') == strip).all())\n"
                        "s = px('surface.png')\n"
                        "expect('surface', s.shape == (2, 3, 4) and (s == [255, 0, 0, 255]).all())\n"),
              "");
}

// A gradient of a kind that names no gradient is an opaque black image,
// like any image the gradient maker turns out, not a transparent one.
TEST_F(ResourceEditProgram, GradientOfNoKnownKindIsOpaqueBlack)
{
    WriteRoomCodeGame(DoV("background_create_gradient", {"3", "2", "255", "16711680", "9"}) +
                      DoV("background_save", {"0", "\"unknown.png\""}));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(CheckPngs("u = px('unknown.png')\n"
                        "expect('unknown kind', u.shape == (2, 3, 4) and (u == [0, 0, 0, 255]).all())\n"),
              "");
}

TEST_F(ResourceEditProgram, SpriteFontsAndLegacySoundsFromFiles)
{
    std::string body =
        ShowV("sprite_add", {"\"strip.png\"", "2", "0", "0", "0", "0"}) +               // 0
        ShowV("font_add_sprite_ext", {"0", "\"ab\"", "0", "1"}) +                       // 0
        DoV("draw_set_font", {"0"}) + ShowV("string_width", {"\"ab\""}) +               // 10
        ShowV("string_width", {"\"a b\""}) + ShowV("string_height", {"\"a\""}) +      // 15, 4
        ShowV("font_add_sprite_ext", {"0", "\"xy z\"", "1", "0"}) +                     // 1
        DoV("draw_set_font", {"1"}) + ShowV("string_width", {"\"xy\""}) +              // 8
        ShowV("font_add_sprite", {"7", "32", "1", "0"}) +                                // -1
        ShowV("font_replace_sprite", {"0", "0", "65", "0", "0"}) +                       // 1
        DoV("draw_set_font", {"0"}) + ShowV("string_width", {"\"AB\""}) +              // 8
        ShowV("sound_add", {"\"beep.wav\"", "0", "1"}) +                                  // 0
        ShowV("sound_get_name", {"0"}) + ShowV("sound_get_kind", {"0"}) + ShowV("sound_exists", {"0"}) +
        ShowV("sound_add", {"\"missing.wav\"", "0", "1"}) +                               // -1
        ShowV("sound_add", {"\"beep.wav\"", "1", "0"}) +                                  // 2: the failed add keeps 1
        ShowV("sound_replace", {"0", "\"beep.wav\"", "2", "0"}) + ShowV("sound_get_kind", {"0"}) +
        ShowV("sound_replace", {"0", "\"missing.wav\"", "0", "0"}) + ShowV("sound_get_kind", {"0"}) +
        ShowV("sound_discard", {"0"}) + ShowV("sound_restore", {"0"}) +
        ShowV("sound_delete", {"0"}) + ShowV("sound_exists", {"0"}) + ShowV("sound_delete", {"0"});
    WriteDrawGame(body);
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> expected = {"0", "0", "10", "15", "4", "1", "8", "-1", "1", "8", "0", "beep.wav", "0", "1",
                                         "-1", "2", "1", "2", "0", "2", "0", "0", "1", "0", "0"};
    EXPECT_EQ(Lines(), expected) << out;
    for (const char* m : {"Trying to create font from non-existing sprite.", "Trying to delete non-existing sound."})
        EXPECT_NE(out.find(m), std::string::npos) << m;
}

}  // namespace

namespace {

// font_add of a file that is missing or no font answers -1 and adds no
// slot; font_replace with one answers 0 and keeps the font it had, which
// measures and draws exactly as before (the text drawn before and after is
// saved and compared); a usable file replaces it.
TEST_F(ResourceEditProgram, FontFilesThatCannotBeUsed)
{
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    std::ofstream(dir + "/broken.ttf") << "not a font at all";
    auto drawHello = [](const char* file) {
        return Keep("surface_create", {"40", "16"}, "s") + DoV("surface_set_target", {"self.s"}) +
               DoV("draw_clear", {"0"}) + DoV("draw_set_colour", {"16777215"}) +
               DoV("draw_text", {"1", "1", "\"Hello\""}) + DoV("surface_reset_target", {}) +
               DoV("surface_save", {"self.s", std::string("\"") + file + "\""});
    };
    std::string body =
        ShowV("font_add", {"\"nothere.ttf\"", "12", "0", "0", "32", "127"}) +            // -1
        ShowV("font_add", {"\"broken.ttf\"", "12", "0", "0", "32", "127"}) +             // -1
        ShowV("font_exists", {"0"}) +                                                    // 0
        ShowV("font_add", {"\"DejaVuSans.ttf\"", "12", "0", "0", "32", "127"}) +         // 0
        DoV("draw_set_font", {"0"}) + ShowV("string_width", {"\"Hello\""}) +
        ShowV("string_height", {"\"Hello\""}) + drawHello("before.png") +
        ShowV("font_replace", {"0", "\"broken.ttf\"", "20", "0", "0", "32", "127"}) +    // 0
        ShowV("font_replace", {"0", "\"nothere.ttf\"", "20", "0", "0", "32", "127"}) +   // 0
        ShowV("font_get_size", {"0"}) + ShowV("string_width", {"\"Hello\""}) +       // 12
        ShowV("string_height", {"\"Hello\""}) + drawHello("after.png") +
        ShowV("font_replace", {"0", "\"DejaVuSans.ttf\"", "24", "0", "0", "32", "127"}) +  // 1
        ShowV("font_get_size", {"0"}) + ShowV("string_width", {"\"Hello\""});        // 24
    WriteDrawGame(body);
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 14u) << out;
    const std::vector<std::string> answers = {lines[0], lines[1], lines[2], lines[3], lines[6], lines[7], lines[8], lines[11], lines[12]};
    EXPECT_EQ(answers, (std::vector<std::string>{"-1", "-1", "0", "0", "0", "0", "12", "1", "24"})) << out;
    EXPECT_EQ(lines[9], lines[4]) << "width after the failed replaces";
    EXPECT_EQ(lines[10], lines[5]) << "height after the failed replaces";
    EXPECT_GT(std::stoi(lines[4]), 0);
    EXPECT_GT(std::stoi(lines[13]), std::stoi(lines[4])) << "the usable file's bigger size";
    EXPECT_EQ(CheckPngs("b = px('before.png')\n"
                        "expect('text drawn', (b[:, :, 0] > 128).sum() > 20)\n"
                        "expect('drawn as before', (px('after.png') == b).all())\n"),
              "");
}

// asset_get_index and asset_get_type find run-time sprites, backgrounds,
// fonts and legacy sounds by their names (the package kinds are covered by
// the resource program test).
TEST_F(ResourceEditProgram, AssetLookupOfRunTimeResources)
{
    std::string body = DoV("sprite_add", {"\"strip.png\"", "2", "0", "0", "0", "0"}) +
                       DoV("sprite_add", {"\"strip.png\"", "1", "0", "0", "0", "0"}) +
                       DoV("background_create_colour", {"2", "2", "0"}) +
                       DoV("font_add_sprite_ext", {"1", "\"a\"", "0", "0"}) +
                       DoV("sound_add", {"\"beep.wav\"", "0", "0"});
    for (const char* name : {"__newsprite1", "__newbackground0", "__newfont0", "beep.wav", "strip.png"})
        body += ShowV("asset_get_index", {std::string("\"") + name + "\""}) +
                ShowV("asset_get_type", {std::string("\"") + name + "\""});
    WriteDrawGame(body);
    ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1", "1", "0", "4", "0", "7", "0", "2", "-1", "-1"})) << out;
}

}  // namespace
