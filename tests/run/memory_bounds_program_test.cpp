// What a game can make the runtime hold: vertex buffers commit memory as
// vertices are written, not the size asked for, and the particle cap holds
// for all systems of the game together. The sanitizer's allocator refuses
// blocks over 64 MB here, so a buffer that committed its asked size would
// end the run.
#include <gtest/gtest.h>

#include "program_test_util.h"
#include "script_lines.h"

using namespace script_lines;

namespace {

const char* const kSmallBlocksOnly = "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=64";

class MemoryBoundsProgram : public ProgramTest {
protected:
    void RunCreationCode(const std::string& code)
    {
        WriteGame("header project=MemoryBounds version=15 major=2 order=rm_a\ncode R_Create\n" + code +
                  "    exit.i\nend\nroom rm_a code=R_Create\n");
        ASSERT_EQ(RunHeadless(kSmallBlocksOnly), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    }
};

// Four buffers asking for 2 GB each take a vertex and draw-ready contents;
// each still reports the size asked for.
TEST_F(MemoryBoundsProgram, VertexBuffersCommitWhatIsWritten)
{
    std::string code = Do("vertex_format_begin") + Do("vertex_format_add_position") + Call("vertex_format_end") +
                       "    pop.v.v global.f\n";
    for (int i = 0; i < 4; ++i)
        code += Call("vertex_create_buffer_ext", {"2147483647"}) + "    pop.v.v global.b\n" +
                Do("vertex_begin", {"global.b", "global.f"}) + Do("vertex_position", {"global.b", "1", "2"}) +
                Do("vertex_position", {"global.b", "3", "4"}) + Do("vertex_end", {"global.b"}) +
                ShowCall("vertex_get_buffer_size", {"global.b"}) + ShowCall("vertex_get_number", {"global.b"});
    RunCreationCode(code);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += "2147483647\n2\n";
    EXPECT_EQ(out, expected);
}

// Three systems asking for a million particles each: the first takes the
// game's million, the others none until the first gives its particles up.
TEST_F(MemoryBoundsProgram, TheParticleCapIsTheGames)
{
    std::string code = Call("part_type_create") + "    pop.v.v global.t\n";
    for (const char* s : {"global.s0", "global.s1", "global.s2"})
        code += Call("part_system_create") + "    pop.v.v " + s + "\n" +
                Do("part_particles_create", {s, "0", "0", "global.t", "1000000"}) +
                ShowCall("part_particles_count", {s});
    code += Do("part_system_destroy", {"global.s0"}) + Do("part_particles_create", {"global.s2", "0", "0", "global.t", "7"}) +
            ShowCall("part_particles_count", {"global.s2"});
    RunCreationCode(code);
    EXPECT_EQ(out, "1000000\n0\n0\n7\n");
}

}  // namespace
