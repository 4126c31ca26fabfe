// Game shaders drawing on the OpenGL device: what each program shows for the
// constants the setters wrote, and that a program transforming by
// cv_Matrices places geometry where the fixed-function stand-in does.
#include <cstring>

#include "core/hook_table.h"
#include "gl_fixture.h"
#include "graphics/shader_program.h"
#include "graphics/texture_table.h"
#include "graphics/shaders/shader_table.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "script_call.h"
#include "shader_hlsl.h"
#include "shdr_builder.h"

namespace {

using namespace shader_hlsl;

// Fixture that draws with compiled game shaders on the OpenGL device and reads the pixels back. A
// test calls Load, then Use to pick a program, then sets constants by the handle from Uniform,
// queues quads and compares Pixels(). Constants go to the current shader, so Use must come before
// Uniform and the setters.
class ShaderGLTest : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Shader_LoadChunk compiles through this hook, so it has to be set before Load.
        Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    }
    void TearDown() override
    {
        // The base fixture may have left no device, and then there is nothing to flush. Otherwise
        // queued quads are drawn while the programs they use still exist, and both steps come
        // before the base tears the device down.
        if (s_device != nullptr) {
            FlushBatch();
            Shader_FreeAll();
        }
        GLFixture::TearDown();
    }
    void Load(const std::vector<ShdrSpec>& specs)
    {
        // Kept as a member because the loaded entries point into the image bytes.
        img = BuildShdr(specs);
        std::string error;
        ASSERT_TRUE(Shader_LoadChunk(img.Body(), img.length, img.bytes.data(), img.bytes.size(), &error)) << error;
        // A chunk can load although one of its shaders failed to compile, so each entry is checked
        // as well.
        for (int i = 0; i < Shader_Count(); ++i)
            ASSERT_FALSE(Shader_Get(i)->hasError) << Shader_Get(i)->error;
    }
    void Use(int index)
    {
        Shader_Request(index >= 0 ? Shader_Get(index) : nullptr);
        if (Shader_Changed())
            Shader_Commit();
    }
    int Uniform(const char* name) { return Shader_FindUniform(Shader_Current(), name); }
    /// A colour quad of vertex colour `argb` from (x, y) to (x + w, y + h).
    static void Quad(float x, float y, float w, float h, uint32_t argb = 0xFFFFFFFFu)
    {
        auto* v = static_cast<VertexPosColour*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, nullptr, VF_POS_COLOUR, 4));
        // Strip order: top left, top right, bottom left, bottom right, so the two triangles share
        // the diagonal.
        v[0] = {x, y, 0, argb};
        v[1] = {x + w, y, 0, argb};
        v[2] = {x, y + h, 0, argb};
        v[3] = {x + w, y + h, 0, argb};
    }
    static void TexturedQuad(DeviceTexture* t, float x, float y, float w, float h)
    {
        auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLESTRIP, t, VF_POS_COLOUR_UV, 4));
        v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
        v[1] = {x + w, y, 0, 0xFFFFFFFFu, 1, 0};
        v[2] = {x, y + h, 0, 0xFFFFFFFFu, 0, 1};
        v[3] = {x + w, y + h, 0, 0xFFFFFFFFu, 1, 1};
    }
    static void ExpectRGB(uint32_t px, int r, int g, int b)
    {
        // One step of tolerance per channel allows for rounding between float and byte; alpha is
        // not compared.
        EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), r, 1) << std::hex << px;
        EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), g, 1) << std::hex << px;
        EXPECT_NEAR(static_cast<int>(px & 0xFF), b, 1) << std::hex << px;
    }
    ShdrImage img;
};

TEST_F(ShaderGLTest, InvertingShaderShowsTheComplementOfTheTexture)
{
    Load({Spec("invert", 2, kPassVertex, kInvert)});
    std::vector<uint32_t> texels(16 * 16);
    // The multiplier is odd, so the low 24 bits differ for all 256 texels and a shifted or flipped
    // sample cannot pass unnoticed.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFFu);
    DeviceTexture* t = s_device->CreateTexture(16, 16, texels.data());
    ASSERT_NE(t, nullptr);
    Use(0);
    TexturedQuad(t, 8, 4, 16, 16);
    std::vector<uint32_t> px = Pixels();
    // The quad is as large as the texture, so each pixel from (8, 4) on shows exactly one texel
    // and can be compared without tolerance.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(px[(4 + y) * kWidth + 8 + x] & 0xFFFFFFu, ~texels[y * 16 + x] & 0xFFFFFFu) << x << "," << y;
    Use(-1);
    s_device->FreeTexture(t);
}

TEST_F(ShaderGLTest, FloatUniformReachesTheProgram)
{
    Load({Spec("f", 2, kPassVertex, kUniformF)});
    Use(0);
    const double v[4] = {0.2, 0.4, 0, 0};
    ASSERT_TRUE(Shader_SetUniformF(Uniform("u_val"), 2, v));
    Quad(0, 0, 10, 10);
    // 0.2 * 255 = 51 and 0.4 * 255 = 102.
    ExpectRGB(Pixels()[5 * kWidth + 5], 51, 102, 0);
}

TEST_F(ShaderGLTest, Float3ArrayRegistersAsThePartsCasesGiveThem)
{
    Load({Spec("rows", 2, kPassVertex, kFloat3Array)});
    Use(0);
    float values[12];
    // Element i shows as the byte 20 * (i + 1), so the colours name the elements that were read.
    for (int i = 0; i < 12; ++i)
        values[i] = static_cast<float>(20 * (i + 1)) / 255.0f;
    for (int count : {7, 12}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(Shader_SetUniformFArray(Uniform("u_rows"), count, values));
        for (int pick = 0; pick < 3; ++pick) {
            const double p[4] = {static_cast<double>(pick), 0, 0, 0};
            // Draws the quad queued for the previous pick before u_pick changes, so that each quad
            // is drawn with its own value.
            FlushBatch();
            ASSERT_TRUE(Shader_SetUniformI(Uniform("u_pick"), 1, p));
            Quad(static_cast<float>(pick * 10), 0, 10, 10);
        }
        std::vector<uint32_t> px = Pixels();
        ExpectRGB(px[5 * kWidth + 5], 20, 40, 60);
        ExpectRGB(px[5 * kWidth + 15], 80, 100, 120);
        // Seven values fill two registers and start the third, whose rest reads 0. Of twelve, only
        // nine fit float3[3], so the last three are dropped.
        if (count == 7)
            ExpectRGB(px[5 * kWidth + 25], 140, 0, 0);
        else
            ExpectRGB(px[5 * kWidth + 25], 140, 160, 180);
    }
}

TEST_F(ShaderGLTest, MatrixRowsReadAsUploadedForKindZeroAndTransposedForKindOne)
{
    // Kind 1 receives cv_Matrices transposed too: its vertex program
    // multiplies the other way round.
    Load({Spec("k0", 0, kPassVertex, kMatrixRow), Spec("k1", 1, kPassVertexTransposed, kMatrixRow)});
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(15 * i) / 255.0f;
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Use(kind);
        ASSERT_TRUE(Shader_SetMatrixUniform(Uniform("u_m"), 1, m));
        Quad(static_cast<float>(kind * 10), 0, 10, 10);
    }
    std::vector<uint32_t> px = Pixels();
    // The registers act as columns here: u_m[0] takes the first entry of each, which are elements
    // 0, 4 and 8 as uploaded, or 0, 1 and 2 once transposed. Element i shows as 15 * i.
    ExpectRGB(px[5 * kWidth + 5], 0, 60, 120);   // (e0, e4, e8)
    ExpectRGB(px[5 * kWidth + 15], 0, 15, 30);   // (e0, e1, e2)
}

TEST_F(ShaderGLTest, MatricesProgramPlacesGeometryWhereTheStandInDoes)
{
    Load({Spec("pass", 2, kPassVertex, kColour)});
    Matrix world;
    Matrix_Identity(&world);
    // 0.8 and 0.6 make a pure rotation (0.64 + 0.36 = 1), so the quad keeps its area of 600
    // pixels. The half-pixel move puts edges off the pixel grid.
    const float c = 0.8f, s = 0.6f;
    world.m[0][0] = c; world.m[0][1] = s; world.m[1][0] = -s; world.m[1][1] = c;
    world.m[3][0] = 40.0f; world.m[3][1] = 7.5f;
    Render_SetMatrix(2, world);
    Quad(0, 0, 30, 20, 0xFF20C060u);
    std::vector<uint32_t> standIn = Pixels();
    // Wipes the first drawing, or its pixels would hide a program that draws nothing.
    GR_Clear(0xFF000000u);
    Use(0);
    Quad(0, 0, 30, 20, 0xFF20C060u);
    std::vector<uint32_t> program = Pixels();
    Use(-1);
    int covered = 0;
    for (uint32_t p : standIn)
        covered += (p & 0xFFFFFF) != 0;
    // Two empty frames would also be equal, so at least half of the quad's area must be visible.
    EXPECT_GT(covered, 300);
    EXPECT_EQ(program, standIn);
}

TEST_F(ShaderGLTest, TextureSetStageBindsATableTextureForTheSecondSampler)
{
    // The function registry outlives the test, so a repeated run in the same process must not
    // register the names again.
    static bool registered = false;
    if (!registered)
        Shader_RegisterFunctions();
    registered = true;
    TextureTable_Install();
    Load({Spec("two", 2, kPassVertex, kTwoSamplers)});
    // With a white base texture the product of both samplers is simply the second texture's
    // colour.
    std::vector<uint32_t> white(256 * 2, 0xFFFFFFFFu), tint(4, 0xFF4080C0u);
    const int base = TextureTable_CreateFromPixels(256, 2, white.data());
    const int second = TextureTable_CreateFromPixels(2, 2, tint.data());
    ASSERT_GE(base, 0);
    ASSERT_GE(second, 0);
    // A texel measures 1 / size: 1 / 256 = 0.00390625 across and 1 / 2 down. An invalid index
    // answers 1.
    EXPECT_EQ(Call("texture_get_texel_width", {static_cast<double>(base)}), 0.00390625);
    EXPECT_EQ(Call("texture_get_texel_height", {static_cast<double>(base)}), 0.5);
    EXPECT_EQ(Call("texture_get_texel_width", {-1}), 1);
    Use(0);
    Call("texture_set_stage", {1, static_cast<double>(second)});
    TexturedQuad(TextureTable_Device(base), 0, 0, 10, 10);
    ExpectRGB(Pixels()[5 * kWidth + 5], 0x40, 0x80, 0xC0);
    // -1 unbinds the stage: the second sampler reads black.
    Call("texture_set_stage", {1, -1});
    TexturedQuad(TextureTable_Device(base), 10, 0, 10, 10);
    ExpectRGB(Pixels()[5 * kWidth + 15], 0, 0, 0);
    Use(-1);
    TextureTable_FreeAll();
}

}  // namespace
