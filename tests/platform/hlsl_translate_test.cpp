// HLSL program pairs through the translator, against glslangValidator run
// with the same front-end settings as the compile oracle: we accept exactly
// what it accepts without a message, and what we accept links on the GL
// device. Also the reflected constant layout and the renamed interface.
#include "platform/hlsl/glslang/hlsl_translate.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "command_output.h"
#include "graphics/render_device.h"
#include "graphics/shader_hlsl.h"
#include "graphics/shader_program.h"
#include "platform/opengl/gl_device.h"

namespace {

using shader_hlsl::kColourVertex;
using shader_hlsl::kInvert;
using shader_hlsl::kPassVertex;
using shader_hlsl::kTexColour;

// Feeds pairs of shader texts to Hlsl_Translate and checks the outcome three ways: against the
// verdict of an external compiler, by creating a device program from the result, and against
// layouts worked out by hand. The texts below fill the case table, and some also serve the
// reflection tests. A change to a uniform's type, order or array size here therefore changes the
// offsets and indexes expected further down. The fixture's device serves the table test, while the
// reflection tests use neither the device nor the external compiler.
const char* const kFloat3Array = R"(
uniform float3 u_rows[3];
float4 main(float4 col : COLOR0) : COLOR0 {
    return float4(u_rows[0] + u_rows[1] + u_rows[2], 1.0) * col;
}
)";

// Mixes an array of matrices, a float3x3 and a float4x4, so an error in the size of one shows up
// in the offset of the next. Index 4 is the last of the five array elements.
const char* const kMatrices = R"(
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
uniform float4x4 cv_Matrices[5];
uniform float3x3 u_m3;
uniform float4x4 u_m4;
VSOut main(float4 pos : POSITION, float4 col : COLOR0) {
    VSOut o;
    o.pos = mul(cv_Matrices[4], pos);
    o.col = float4(mul(u_m3, col.rgb), 1.0) + mul(u_m4, col);
    return o;
}
)";

// The order of the three declarations matters: ScalarsPackAndKeepTheirTypes looks for them at
// indexes 1 to 3.
const char* const kIntBool = R"(
uniform int u_count;
uniform bool u_on;
uniform float2 u_pair;
float4 main(float4 col : COLOR0) : COLOR0 {
    float4 c = col;
    if (u_on) c.rg = u_pair * u_count;
    return c;
}
)";

// Registers 0 and 2 leave a gap on purpose: numbering the samplers by order of declaration would
// give 0 and 1, and the reflection test would notice.
const char* const kTwoSamplers = R"(
sampler2D cv_BaseTexture : register(s0);
sampler2D u_second : register(s2);
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    return tex2D(cv_BaseTexture, uv) * tex2D(u_second, uv) * col;
}
)";

// The directive stops compilation whatever the stage, so the table uses this one text in both the
// vertex and the fragment place.
const char* const kError = R"(
#error stop here
float4 main(float4 col : COLOR0) : COLOR0 { return col; }
)";

// The semicolon after the returned value is left out, which makes this a parser error and not a
// preprocessor one.
const char* const kSyntax = R"(
float4 main(float4 col : COLOR0) : COLOR0 { return col }
)";

// Compiles one text with the external compiler and judges it by what is printed. Any warning
// counts as a rejection even when the exit status is 0.
bool OracleAccepts(const std::string& text, bool vertex)
{
    // mkstemp replaces the six X characters in place, so the array must be writable, and path
    // holds the real name afterwards.
    char path[] = "/tmp/kinet_hlslXXXXXX";
    int fd = mkstemp(path);
    // Without a file the verdict is a rejection, which fails the comparison with c.accepted in the
    // rows that expect acceptance.
    if (fd < 0)
        return false;
    close(fd);
    // The stream is a temporary that is destroyed at the end of this statement, so the text is
    // flushed and closed before the compiler opens the file.
    std::ofstream(path) << text;
    // CommandOutput hands back text, so the exit status is echoed into it as "rc=N", and 2>&1
    // brings error output into the same string. The compiled module goes to /dev/null because the
    // verdict is what counts.
    const std::string out = CommandOutput(std::string("glslangValidator -D -e main -S ") + (vertex ? "vert" : "frag") +
                                          " --hlsl-dx9-compatible -fhlsl_functionality1 --amb --aml -V -o /dev/null " + path +
                                          " 2>&1; echo \"rc=$?\"");
    std::remove(path);
    // Only the file name line and the status: no message of any kind.
    return out.find("rc=0") != std::string::npos && out.find("ERROR") == std::string::npos &&
           out.find("WARNING") == std::string::npos;
}

struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    // The verdict expected of the external compiler itself. Checking it separately shows whether a
    // mismatch comes from that tool or from the translator.
    bool accepted;
    // 0 for the vertex text, 1 for the fragment text. It is compared after a failed translation,
    // so the 0 in accepted rows has no meaning.
    int failedStage;
};

const Case kCases[] = {
    {"pass-through", kPassVertex, kTexColour, true, 0},
    {"inverting", kPassVertex, kInvert, true, 0},
    {"float3 array", kColourVertex, kFloat3Array, true, 0},
    {"matrices", kMatrices, kIntBool, true, 0},
    {"int and bool", kColourVertex, kIntBool, true, 0},
    {"sampler registers", kPassVertex, kTwoSamplers, true, 0},
    {"#error in fragment", kPassVertex, kError, false, 1},
    {"#error in vertex", kError, kTexColour, false, 0},
    {"syntax error", kColourVertex, kSyntax, false, 1},
};

// Creates one device for the whole suite, as the cases can share it. The pointer is static because
// the suite hooks run without a fixture object.
class HlslTranslate : public ::testing::Test {
protected:
    static inline IRenderDevice* s_device = nullptr;
    static void SetUpTestSuite() { s_device = GLDevice_Create(nullptr, 32, 32); }
    static void TearDownTestSuite()
    {
        if (s_device != nullptr)
            GLDevice_Destroy(s_device);
        s_device = nullptr;
    }
};

TEST_F(HlslTranslate, AcceptsExactlyWhatTheOracleAcceptsAndLinks)
{
    // "command -v" prints the program's path when it is found and nothing otherwise, so empty
    // output means there is no verdict to compare with.
    if (CommandOutput("command -v glslangValidator").empty())
        GTEST_SKIP() << "glslangValidator is not installed";
    ASSERT_NE(s_device, nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A pair is accepted when both stages are. If the vertex text is rejected, the fragment
        // text is not compiled.
        const bool oracle = OracleAccepts(c.vertex, true) && OracleAccepts(c.fragment, false);
        EXPECT_EQ(oracle, c.accepted);
        ShaderTranslation t = Hlsl_Translate(c.vertex, c.fragment);
        EXPECT_EQ(t.ok, oracle) << t.error;
        if (!t.ok) {
            EXPECT_EQ(t.failedStage, c.failedStage);
            EXPECT_FALSE(t.error.empty());
            // A failed translation leaves no program to link, so the rest of the loop body is for
            // accepted pairs.
            continue;
        }
        std::string error;
        DeviceProgram* program = s_device->CreateProgram(t.shader, &error);
        EXPECT_NE(program, nullptr) << error << "\n" << t.shader.vertexSource << "\n" << t.shader.fragmentSource;
        s_device->FreeProgram(program);
    }
}

// Pairs a vertex text with three uniforms and a fragment text with one. The vertex entries come
// first, in declaration order, and the offsets start again at 0 for the fragment block.
TEST(HlslReflect, ConstantsTakeRegistersAndStd140Offsets)
{
    ShaderTranslation t = Hlsl_Translate(kMatrices, kFloat3Array);
    ASSERT_TRUE(t.ok) << t.error;
    const auto& u = t.shader.uniforms;
    // The loop below indexes four entries, so a wrong count has to end the test here.
    ASSERT_EQ(u.size(), 4u);
    struct Want {
        const char* name;
        bool vertex;
        uint32_t offset, registers, rows, columns, elements;
        bool matrix;
    };
    // A register is 16 bytes. Five float4x4 take 5 * 4 = 20 registers or 320 bytes, so u_m3 starts
    // at 320; its 3 registers take 48 bytes, so u_m4 starts at 368. The float3 array counts as 1
    // row, 3 columns and 3 elements, not as a matrix.
    const Want want[] = {
        {"cv_Matrices", true, 0, 20, 4, 4, 5, true},
        {"u_m3", true, 320, 3, 3, 3, 1, true},
        {"u_m4", true, 368, 4, 4, 4, 1, true},
        {"u_rows", false, 0, 3, 1, 3, 3, false},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(u[i].name, want[i].name);
        EXPECT_EQ(u[i].vertex, want[i].vertex);
        EXPECT_EQ(u[i].offset, want[i].offset);
        EXPECT_EQ(u[i].registerCount, want[i].registers);
        EXPECT_EQ(u[i].rows, want[i].rows);
        EXPECT_EQ(u[i].columns, want[i].columns);
        EXPECT_EQ(u[i].elements, want[i].elements);
        EXPECT_EQ(u[i].matrix, want[i].matrix);
        EXPECT_EQ(u[i].type, SHADER_FLOAT);
    }
    // std140 pads each float3 array element from 12 to 16 bytes.
    EXPECT_EQ(u[3].arrayStride, 16u);
    // The last vertex uniform starts at 368 and takes 64 bytes, which gives 432; the fragment
    // block is 3 elements of 16 bytes, which gives 48.
    EXPECT_EQ(t.shader.blockBytes[0], 432u);
    EXPECT_EQ(t.shader.blockBytes[1], 48u);
}

TEST(HlslReflect, ScalarsPackAndKeepTheirTypes)
{
    ShaderTranslation t = Hlsl_Translate(kColourVertex, kIntBool);
    ASSERT_TRUE(t.ok) << t.error;
    const auto& u = t.shader.uniforms;
    // Three of the four belong to kIntBool; the remaining one, at index 0, comes from the vertex
    // text.
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[1].name, "u_count");
    EXPECT_EQ(u[1].type, SHADER_INT);
    EXPECT_EQ(u[2].name, "u_on");
    EXPECT_EQ(u[2].type, SHADER_BOOL);
    EXPECT_EQ(u[3].name, "u_pair");
    EXPECT_EQ(u[3].columns, 2u);
    // Two floats of 4 bytes: the size is that of the data, not rounded up to a 16-byte register.
    EXPECT_EQ(u[3].bytes, 8u);
}

TEST(HlslReflect, SamplersKeepRegistersAndStagesGetTheirOwnNames)
{
    ShaderTranslation t = Hlsl_Translate(kPassVertex, kTwoSamplers);
    ASSERT_TRUE(t.ok) << t.error;
    ASSERT_EQ(t.shader.samplers.size(), 2u);
    EXPECT_EQ(t.shader.samplers[0].name, "cv_BaseTexture");
    EXPECT_EQ(t.shader.samplers[0].stage, 0);
    EXPECT_EQ(t.shader.samplers[1].name, "u_second");
    // The register number, not the position in the list, which is 1.
    EXPECT_EQ(t.shader.samplers[1].stage, 2);
    const std::string& vs = t.shader.vertexSource;
    const std::string& fs = t.shader.fragmentSource;
    EXPECT_NE(vs.find("uniform k_VertexConstants"), std::string::npos) << vs;
    EXPECT_EQ(vs.find("_Global"), std::string::npos) << vs;
    // Inputs and outputs are named by semantic so the stages link by name.
    EXPECT_NE(vs.find("in vec4 k_in_POSITION0"), std::string::npos) << vs;
    // The fragment source must declare its input under this same name, since the linker matches
    // the two stages by name.
    EXPECT_NE(vs.find("out vec4 k_v_COLOR0"), std::string::npos) << vs;
    EXPECT_NE(fs.find("in vec4 k_v_COLOR0"), std::string::npos) << fs;
    EXPECT_NE(vs.find("gl_Position = p"), std::string::npos) << vs;
}

}  // namespace
