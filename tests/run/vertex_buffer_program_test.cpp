// Vertex buffers made from binary buffers, through the kinet program.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

class VertexBufferProgram : public ProgramTest {};

// A 36-byte fixed buffer holds one white triangle of three 12-byte vertices
// (x, y, colour). A range that starts before it reads from its start, and
// one that runs past its end gives the vertices asked for: both buffers are
// made, and the first draws its triangle.
TEST_F(VertexBufferProgram, RangesOutsideTheBinaryBufferAreClipped)
{
    using script_lines::Do;
    using script_lines::ShowCall;
    using script_lines::Store;
    std::string body = Do("vertex_format_begin") + Do("vertex_format_add_position") + Do("vertex_format_add_colour") +
                       Store("self.f", "vertex_format_end") + Store("self.buf", "buffer_create", {"36", "0", "1"});
    for (const char* xy : {"0 0", "40 0", "0 40"}) {
        const std::string p = xy;
        body += Do("buffer_write", {"self.buf", "8", p.substr(0, p.find(' '))}) +
                Do("buffer_write", {"self.buf", "8", p.substr(p.find(' ') + 1)}) +
                Do("buffer_write", {"self.buf", "5", "4294967295"});
    }
    body += Store("self.v", "vertex_create_buffer_from_buffer_ext", {"self.buf", "self.f", "-12", "3"}) +
            ShowCall("vertex_get_number", {"self.v"}) +
            Store("self.w", "vertex_create_buffer_from_buffer_ext", {"self.buf", "self.f", "24", "3"}) +
            ShowCall("vertex_get_number", {"self.w"}) + Store("self.s", "surface_create", {"64", "64"}) +
            Do("surface_set_target", {"self.s"}) + Do("draw_clear", {"0"}) + Do("vertex_submit", {"self.v", "4", "-1"}) +
            Do("surface_reset_target") + ShowCall("surface_getpixel", {"self.s", "5", "5"}) + Do("game_end");
    WriteGame(script_lines::DrawEventGame("VertexRanges", 1, "", body, "", 64, 64));
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "3\n3\n16777215\n");
}

}  // namespace
