// Shaders and vertex buffers in a running game: setting a shader whose
// compile failed ends the game with the report made in the shader's
// context, and vertex-builder misuse ends it with its own message.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

const char* kShaders =
    "shader sh_ok\n"
    "float4 main(float4 pos : POSITION) : POSITION { return pos; }\n"
    "---\n"
    "float4 main() : COLOR0 { return float4(1, 1, 1, 1); }\n"
    "end\n"
    "shader sh_bad\n"
    "float4 main(float4 pos : POSITION) : POSITION { return pos; }\n"
    "---\n"
    "float4 main() : COLOR0 { return 1 }\n"
    "end\n";

class ShaderProgram : public ProgramTest {
protected:
    std::string Everything() const { return out + ReadWholeFile(dir + "/stdout.txt") + ReadWholeFile(dir + "/stderr.txt"); }
};

TEST_F(ShaderProgram, SettingAFailedShaderEndsTheGameNamingItsStage)
{
    WriteGame(RoomCodeGame("Shaders", ShowCall("shader_is_compiled", {"1"}) + Do("shader_set", {"0"}) + Do("shader_reset") +
                                          Do("shader_set", {"1"}) + ShowCall("shader_is_compiled", {"0"})) +
              kShaders);
    EXPECT_EQ(RunHeadless(), 1) << Everything();
    const std::string all = Everything();
    // The whole report: the compiler's log ends in a blank line, the header
    // adds its line break and the report its own before the code's name.
    const std::string hashes(92, '#');
    const std::string report = hashes + "\nFATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_bad\n\n\n"
                               "ERROR: 0:1: ';' : Expected \nERROR: 1 compilation errors.  No code generated.\n\n\n\n"
                               "at RoomCode\n" + hashes + "\n";
    EXPECT_NE(out.find("ERROR!!! :: " + report), std::string::npos) << out;
    EXPECT_EQ(WithoutErrorReports(out).substr(0, 2), "0\n") << out;
}

TEST_F(ShaderProgram, VertexBuilderMisuseEndsTheGame)
{
    const std::string body = Do("vertex_format_begin") + Do("vertex_format_add_position") + Do("vertex_format_add_colour") +
                             Call("vertex_format_end") + "    pop.v.v self.f\n" + Call("vertex_create_buffer") +
                             "    pop.v.v self.vb\n    push.v self.f\n    push.v self.vb\n    call.i vertex_begin 2\n    popz.v\n"
                             "    push.d 2\n    conv.d.v\n    push.d 1\n    conv.d.v\n    push.v self.vb\n    call.i vertex_position 3\n    popz.v\n"
                             "    push.v self.vb\n    call.i vertex_end 1\n    popz.v\n" +
                             ShowCall("vertex_get_number", {"0"});
    WriteGame(RoomCodeGame("Vertices", body));
    EXPECT_EQ(RunHeadless(), 1) << Everything();
    const std::string all = Everything();
    EXPECT_NE(all.find("vertex_end: Must finish writing vertex before end."), std::string::npos) << all;
}

// cvl_release_mode switches the vertex writers: writing to a buffer that was
// never begun ends the game under the checked writers (the default, and after
// release mode is turned off again) and is passed over by the fast ones.
TEST_F(ShaderProgram, ReleaseModeSelectsTheFastVertexWriters)
{
    struct Case {
        const char* modes;  // arguments of the cvl_release_mode calls, in order
        int exitCode;
    };
    for (const Case& c : {Case{"", 1}, Case{"1", 0}, Case{"1 0", 1}}) {
        std::string body;
        for (const char* m = c.modes; *m != '\0'; ++m)
            if (*m != ' ')
                body += Do("cvl_release_mode", {std::string(1, *m)});
        body += Do("vertex_format_begin") + Do("vertex_format_add_position") + Call("vertex_format_end") +
                "    pop.v.v self.f\n" + Call("vertex_create_buffer") + "    pop.v.v self.vb\n" +
                "    push.d 2\n    conv.d.v\n    push.d 1\n    conv.d.v\n    push.v self.vb\n    call.i vertex_position 3\n    popz.v\n" +
                ShowCall("vertex_get_number", {"0"});
        WriteGame(RoomCodeGame("ReleaseMode", body));
        EXPECT_EQ(RunHeadless(), c.exitCode) << c.modes << ": " << Everything();
        const bool refused = Everything().find("VERTEX BUILDER: Must use vertex_begin() before writing to buffer") != std::string::npos;
        EXPECT_EQ(refused, c.exitCode == 1) << c.modes << ": " << Everything();
    }
}

// A format without elements is still a format: a buffer is begun and ended
// with it and counts no vertices (the fast writers append and count none),
// and only a checked write into it ends the game, naming the missing element.
TEST_F(ShaderProgram, EmptyFormatRefusesWritesNotTheBuffer)
{
    const std::string build = Do("vertex_begin", {"self.vb", "self.f"}) + Do("vertex_position", {"self.vb", "1", "2"}) +
                              Do("vertex_end", {"self.vb"}) + ShowCall("vertex_get_number", {"self.vb"});
    const std::string body = Do("vertex_format_begin") + Store("self.f", "vertex_format_end") + Store("self.vb", "vertex_create_buffer") +
                             Do("cvl_release_mode", {"1"}) + build + Do("cvl_release_mode", {"0"}) +
                             Do("vertex_begin", {"self.vb", "self.f"}) + Do("vertex_end", {"self.vb"}) +
                             ShowCall("vertex_get_number", {"self.vb"}) + Do("vertex_begin", {"self.vb", "self.f"}) +
                             Do("vertex_position", {"self.vb", "1", "2"});
    WriteGame(RoomCodeGame("EmptyFormat", body));
    EXPECT_EQ(RunHeadless(), 1) << Everything();
    const std::string all = Everything();
    EXPECT_EQ(all.find("Illegal vertex format"), std::string::npos) << all;
    EXPECT_NE(all.find("VERTEX BUILDER: Vertex format does not contain selected type."), std::string::npos) << all;
    EXPECT_EQ(WithoutErrorReports(out).substr(0, 4), "0\n0\n") << out;
}

}  // namespace
