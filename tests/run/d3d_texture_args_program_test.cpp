// The texture argument of the 3D drawing built-ins in a running game: a
// number or a pointer draws (with that texture, or untextured for -1), any
// other kind ends the game with the built-in's type error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// Each draw covers the middle of a 64 x 64 surface seen from above; TEX
// stands for the texture argument.
struct Draw {
    const char* name;
    int position;  // 1-based place of the texture argument
    std::string lines;
};

std::vector<Draw> Draws(const std::string& tex)
{
    return {
        {"d3d_primitive_begin_texture", 2,
         Do("d3d_primitive_begin_texture", {"5", tex}) + Do("d3d_vertex_texture", {"0", "0", "0", "0", "0"}) +
             Do("d3d_vertex_texture", {"64", "0", "0", "1", "0"}) + Do("d3d_vertex_texture", {"0", "64", "0", "0", "1"}) +
             Do("d3d_vertex_texture", {"64", "64", "0", "1", "1"}) + Do("d3d_primitive_end")},
        {"d3d_draw_block", 7, Do("d3d_draw_block", {"10", "10", "0", "50", "50", "10", tex, "1", "1"})},
        {"d3d_draw_floor", 7, Do("d3d_draw_floor", {"0", "0", "0", "64", "64", "0", tex, "1", "1"})},
        // a wall across the x axis, turned to face the camera
        {"d3d_draw_wall", 7,
         Do("d3d_transform_set_rotation_x", {"90"}) + Do("d3d_draw_wall", {"0", "0", "-64", "64", "0", "64", tex, "1", "1"}) +
             Do("d3d_transform_set_identity")},
        {"d3d_draw_cylinder", 7, Do("d3d_draw_cylinder", {"10", "10", "0", "50", "50", "10", tex, "1", "1", "1", "24"})},
        {"d3d_draw_cone", 7, Do("d3d_draw_cone", {"10", "10", "0", "50", "50", "10", tex, "1", "1", "1", "24"})},
        {"d3d_draw_ellipsoid", 7, Do("d3d_draw_ellipsoid", {"10", "10", "0", "50", "50", "10", tex, "1", "1", "24"})},
        {"d3d_model_draw", 5,
         Call("d3d_model_create") + "    pop.v.v self.m\n" +
             Do("d3d_model_floor", {"self.m", "0", "0", "0", "64", "64", "0", "1", "1"}) +
             Do("d3d_model_draw", {"self.m", "0", "0", "0", tex})},
    };
}

// The room code: global.tex is an 8 x 8 red texture, self.arr an array;
// each draw goes into a black surface drawn white, whose middle pixel is
// shown after it.
std::string Game(const std::vector<std::string>& draws)
{
    std::string body = Call("background_create_colour", {"8", "8", "255"}) + "    pop.v.v global.bg\n" +
                       Call("background_get_texture", {"global.bg"}) + "    pop.v.v global.tex\n" +
                       "    push.i 1\n    conv.i.v\n    push.i 0\n    pop.v.v self.arr[]\n" +
                       Call("surface_create", {"64", "64"}) + "    pop.v.v global.surf\n";
    for (const std::string& draw : draws)
        body += Do("surface_set_target", {"global.surf"}) + Do("draw_clear", {"0"}) + Do("draw_set_colour", {"16777215"}) +
                draw + Do("surface_reset_target") + ShowCall("surface_getpixel", {"global.surf", "30", "30"});
    return RoomCodeGame("D3DTextures", body);
}

class D3DTextureArgsProgram : public ProgramTest {};

// A texture of another kind (a text, an array) is the built-in's type error,
// as for the 2D primitive; nothing after the call runs.
TEST_F(D3DTextureArgsProgram, WrongKindOfTextureEndsTheGameWithTheTypeError)
{
    struct Row {
        Draw draw;
        int kind;
    };
    std::vector<Row> rows;
    for (const Draw& d : Draws("\"abc\""))
        rows.push_back({d, 1});
    rows.push_back({Draws("self.arr")[1], 2});  // d3d_draw_block with an array
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.draw.name) + " kind " + std::to_string(row.kind));
        WriteGame(Game({row.draw.lines}));
        EXPECT_EQ(RunHeadless(), 1) << ReadWholeFile(dir + "/stderr.txt");
        std::string message = std::string(row.draw.name) + " argument " + std::to_string(row.draw.position) +
                              " incorrect type (" + std::to_string(row.kind) + ") expecting a Number or Pointer\n";
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_EQ(WithoutErrorReports(out), "") << out;
    }
}

// A number and a pointer still draw, every built-in in one game: -1
// untextured in the white draw colour (each channel within one step), the
// texture's pointer in its red.
TEST_F(D3DTextureArgsProgram, NumberAndPointerTexturesDraw)
{
    struct Kind {
        std::string value;
        uint32_t pixel;
    } kinds[] = {{"-1", 0xFFFFFFu}, {"global.tex", 0x0000FFu}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.value);
        std::vector<Draw> draws = Draws(kind.value);
        std::vector<std::string> lines;
        for (const Draw& d : draws)
            lines.push_back(d.lines);
        WriteGame(Game(lines));
        ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
        std::istringstream shown(out);
        for (const Draw& d : draws) {
            std::string line;
            ASSERT_TRUE(std::getline(shown, line)) << d.name << "\n" << out;
            const uint32_t got = static_cast<uint32_t>(std::stoul(line));
            for (int shift : {0, 8, 16})
                EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 255) - static_cast<int>((kind.pixel >> shift) & 255)), 1)
                    << d.name << " drew " << line;
        }
    }
}

}  // namespace
