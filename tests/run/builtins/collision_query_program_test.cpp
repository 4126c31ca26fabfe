// Collision queries of a running game against a precise mask: a rectangle
// given by any two opposite corners, and an ellipse of no width (tested as
// its rectangle), find what the same area given top left first finds; at a
// fractional position the mask stands on the instance's box.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/image_write.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class CollisionQueryProgram : public ProgramTest {
protected:
    struct Case {
        const char* what;
        const char* fn;
        std::vector<std::string> args;  // the shape's coordinates
        bool hits;
    };
    // half.png: 16 x 16, the left half clear and the right half solid. One
    // instance wears it at (`x`, 50) with the whole frame as its box and a
    // precise mask; each case asks fn(args..., object 0, precise, not
    // self) and shows whether it found that instance.
    void RunCases(const std::string& x, const std::vector<Case>& cases)
    {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 16; ++y)
            for (int col = 0; col < 16; ++col)
                rgba.insert(rgba.end(), {255, 255, 255, static_cast<uint8_t>(col < 8 ? 0 : 255)});
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(rgba.data(), 16, 16, &png));
        std::ofstream(dir + "/half.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        std::string body = Store("global.spr", "sprite_add", {"\"half.png\"", "1", "0", "0", "0", "0"}) +
                           Do("sprite_collision_mask", {"global.spr", "0", "1", "0", "0", "0", "0", "0", "0"}) +
                           Do("object_set_sprite", {"0", "global.spr"}) +
                           Store("global.inst", "instance_create", {x, "50", "0"});
        std::string expected;
        for (const Case& c : cases) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"0", "1", "0"});
            body += Call(c.fn, args) + "    push.v global.inst\n    set.v.v eq\n    conv.b.v\n" + Show();
            expected += std::string(c.what) + ": " + (c.hits ? "1" : "0") + "\n";
        }
        WriteGame(RoomCodeGame("Corners", body) + "object obj_t\n");
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        std::string shown, line;
        size_t i = 0;
        for (char ch : WithoutErrorReports(out)) {
            if (ch != '\n') {
                line += ch;
                continue;
            }
            if (i < cases.size())
                shown += std::string(cases[i++].what) + ": " + line + "\n";
            line.clear();
        }
        EXPECT_EQ(shown, expected) << out;
    }
};

// At (100, 50): x 100..107 is box only, x 108..115 is solid.
TEST_F(CollisionQueryProgram, PreciseAreasHitWhateverTheCornerOrder)
{
    RunCases("100", {
        {"solid, top left first", "collision_rectangle", {"105", "55", "110", "60"}, true},
        {"solid, x reversed", "collision_rectangle", {"110", "55", "105", "60"}, true},
        {"solid, y reversed", "collision_rectangle", {"105", "60", "110", "55"}, true},
        {"solid, both reversed", "collision_rectangle", {"110", "60", "105", "55"}, true},
        {"clear, both reversed", "collision_rectangle", {"106", "60", "101", "55"}, false},
        {"clear, x reversed", "collision_rectangle", {"107", "55", "100", "60"}, false},
        {"line ellipse, downward", "collision_ellipse", {"109", "55", "109", "60"}, true},
        {"line ellipse, upward", "collision_ellipse", {"109", "60", "109", "55"}, true},
        {"line ellipse in the clear half, upward", "collision_ellipse", {"102", "60", "102", "55"}, false},
        {"flat ellipse, leftward", "collision_ellipse", {"112", "57", "104", "57"}, true},
    });
}

// At (100.7, 50) the box is 101..116 (the position rounded); the mask stands
// on it, solid from 109 to 116, and not a pixel to the left. At 100.5 the
// position rounds to the even 100.
TEST_F(CollisionQueryProgram, PreciseMaskStandsOnItsBoxAtFractionalPositions)
{
    RunCases("100.7", {
        {"point on the box's last column", "collision_point", {"116", "55"}, true},
        {"point on the first solid column", "collision_point", {"109", "55"}, true},
        {"point on the last clear column", "collision_point", {"108", "55"}, false},
        {"rectangle on the box's last column", "collision_rectangle", {"116", "52", "116", "58"}, true},
        {"rectangle on the last clear column", "collision_rectangle", {"108", "52", "108", "58"}, false},
    });
    RunCases("100.5", {
        {"point on the first solid column", "collision_point", {"108", "55"}, true},
        {"point on the last clear column", "collision_point", {"107", "55"}, false},
    });
}

}  // namespace
