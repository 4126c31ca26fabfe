// Script vertex buffers on the OpenGL device: a frozen buffer draws the same
// pixels as the same buffer submitted through the batch, with the stand-in
// and with a game shader reading a custom element.
#include "core/hook_table.h"
#include "gl_fixture.h"
#include "graphics/shader_program.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/vertex/vertex_buffer.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "script/error_report.h"
#include "script_call.h"
#include "shader_hlsl.h"
#include "shdr_builder.h"

namespace {

// Draws script vertex buffers on the OpenGL device and compares the pixels read back. Build fills
// a buffer with six vertices, and Draw clears the target, submits the buffer and returns the
// image. Each test draws a buffer, freezes it and draws it again, expecting identical pixels. The
// callback given to Build has to write the remaining elements in the order in which the format
// declared them.
class VertexGLTest : public GLFixture {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in GLFixture, which therefore has to be called by
        // name.
        GLFixture::SetUpTestSuite();
        static bool registered = false;
        if (!registered) {
            VertexFormat_RegisterFunctions();
            VertexBuffer_RegisterFunctions();
        }
        registered = true;
    }
    void TearDown() override
    {
        if (s_device != nullptr) {
            // Queued draws go out while the shaders, buffers and formats still exist.
            FlushBatch();
            Shader_FreeAll();
            VertexBuffer_FreeAll();
            VertexFormat_FreeAll();
        }
        GLFixture::TearDown();
    }
    /// A fan of triangles in a buffer of `format`; `extra` writes the rest of
    /// each vertex after its position.
    double Build(double format, void (*extra)(double vb, int i))
    {
        const double vb = Call("vertex_create_buffer", {});
        Call("vertex_begin", {vb, format});
        // Two triangles as six separate vertices; the edge from (60, 8) to (20, 50) appears in
        // both.
        const float pts[6][2] = {{5, 5}, {60, 8}, {20, 50}, {60, 8}, {90, 60}, {20, 50}};
        for (int i = 0; i < 6; ++i) {
            Call("vertex_position", {vb, pts[i][0], pts[i][1]});
            extra(vb, i);
        }
        Call("vertex_end", {vb});
        return vb;
    }
    std::vector<uint32_t> Draw(double vb)
    {
        GR_Clear(0xFF000000u);
        Call("vertex_submit", {vb, 4, -1});
        return Pixels();
    }
};

TEST_F(VertexGLTest, FrozenAndUnfrozenSubmitsDrawTheSamePixels)
{
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_colour", {});
    const double format = Call("vertex_format_end", {});
    // The factor 1.0 makes the colour a double, as a non-constant int may not narrow inside
    // braces. The lambda captures nothing because Build takes a plain function pointer.
    const double vb = Build(format, [](double b, int i) { Call("vertex_colour", {b, i % 2 ? 0x20A0F0 * 1.0 : 0xF0A020 * 1.0, 1}); });
    const std::vector<uint32_t> batched = Draw(vb);
    int lit = 0;
    for (uint32_t p : batched)
        lit += (p & 0xFFFFFF) != 0;
    // Two blank images would also compare equal. At one unit per pixel the triangles cover about
    // 2885 pixels.
    EXPECT_GT(lit, 1000);
    Call("vertex_freeze", {vb});
    // Makes sure that the second draw really starts from a frozen buffer.
    ASSERT_TRUE(VertexBuffer_Get(static_cast<int>(vb))->frozen);
    EXPECT_EQ(Draw(vb), batched);
}

TEST_F(VertexGLTest, GameShaderReadsCustomElementsByUsage)
{
    // The translator has to be in place before the chunk is loaded.
    Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    const char* vertex = R"(
struct VSOut { float4 pos : POSITION; float4 col : COLOR0; };
uniform float4x4 cv_Matrices[5];
VSOut main(float4 pos : POSITION, float4 bytes : BLENDWEIGHT, float4 col : COLOR0) {
    VSOut o;
    o.pos = mul(cv_Matrices[4], pos);
    o.col = float4(bytes.xyz / 255.0, 1.0) * col;
    return o;
}
)";
    ShdrImage img = BuildShdr({Spec("custom", 2, vertex, shader_hlsl::kColour)});
    std::string error;
    ASSERT_TRUE(Shader_LoadChunk(img.Body(), img.length, img.bytes.data(), img.bytes.size(), &error));
    // A chunk can load while a shader in it has failed, so the shader's own flag is checked too.
    ASSERT_FALSE(Shader_Get(0)->hasError) << Shader_Get(0)->error;
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position", {});
    Call("vertex_format_add_custom", {6, 5});  // ubyte4 as blend weights
    Call("vertex_format_add_colour", {});
    const double format = Call("vertex_format_end", {});
    const double vb = Build(format, [](double b, int) {
        Call("vertex_ubyte4", {b, 51, 102, 204, 0});
        Call("vertex_colour", {b, 0xFFFFFF, 1});
    });
    Shader_Request(Shader_Get(0));
    Shader_Commit();
    std::vector<uint32_t> px = Draw(vb);
    // Pixel (30, 20) lies inside the first triangle. Bytes 51, 102 and 204 are 0x33, 0x66 and
    // 0xCC; the shader divides them by 255 and the white vertex colour leaves them unchanged.
    EXPECT_EQ(px[20 * kWidth + 30] & 0xFFFFFF, 0x3366CCu);
    Call("vertex_freeze", {vb});
    EXPECT_EQ(Draw(vb), px);
    // Deselects the game shader before TearDown frees it.
    Shader_Request(nullptr);
    Shader_Commit();
}

}  // namespace
