// The shader table on the recording device: reading SHDR (and refusing
// malformed chunks), compile failures, name lookups, the lazy shader switch
// and the bytes the constant setters write into the stage blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "core/hook_table.h"
#include "graphics/shader_program.h"
#include "graphics/shaders/shader_table.h"
#include "graphics_fixture.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "script/error_report.h"
#include "shader_hlsl.h"
#include "shdr_builder.h"

namespace {

using namespace shader_hlsl;

// Fixture for the shader table on the recording device, which logs program switches and constant
// uploads instead of drawing. Load builds the table from an image, Use makes a shader current and
// empties the logs, and Floats then decodes the uploads a setter caused, numbered from 0 in call
// order. Load must come before Use, since Use takes its shader from the table.
class ShaderTableTest : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    }
    void TearDown() override
    {
        // Entries are freed while the recording device that made their programs is still set up.
        Shader_FreeAll();
        RecordingFixture::TearDown();
    }
    /// Loads a copy kept for the test: entries point into the image.
    bool Load(const ShdrImage& img)
    {
        // The old entries point into the old image, so they go before the assignment below
        // replaces its bytes.
        Shader_FreeAll();
        image = img;
        std::string error;
        return Shader_LoadChunk(image.Body(), image.length, image.bytes.data(), image.bytes.size(), &error);
    }
    ShdrImage image;
    /// Floats written by constant upload i.
    std::vector<float> Floats(size_t i) const
    {
        // at() throws when there was no such upload, so a missing one fails the test instead of
        // reading past the end.
        const auto& b = device.constantBytes.at(i);
        std::vector<float> out(b.size() / 4);
        std::memcpy(out.data(), b.data(), out.size() * 4);
        return out;
    }
    void Use(int index)
    {
        Shader_Request(Shader_Get(index));
        // Commits even when nothing changed. The commit itself uploads the matrices, hence the
        // clearing after it, which makes upload 0 the first one of the test's own setter.
        Shader_Commit();
        device.programLog.clear();
        device.constantBytes.clear();
    }
};

TEST_F(ShaderTableTest, ZeroOffsetsTakeNoSlotAndEveryShaderIsCompiledAtLoad)
{
    ASSERT_TRUE(Load(BuildShdr({Spec("first", 2, kPassVertex, kColour), Spec("second", 1, kPassVertex, kTexColour, true, 2, {"a", "b"})}, true)));
    ASSERT_EQ(Shader_Count(), 2);
    EXPECT_STREQ(Shader_Get(0)->name, "first");
    EXPECT_EQ(Shader_Get(1)->kind, 1);
    EXPECT_EQ(Shader_Get(1)->attributes.size(), 2u);
    EXPECT_EQ(Shader_Find("second"), 1);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(Shader_Find("Second"), -1);
    EXPECT_FALSE(Shader_Get(0)->hasError);
    EXPECT_EQ(Shader_Get(1)->baseTextureStage, 0);
    // No shader has been requested yet, so both programs were made by the load itself.
    EXPECT_EQ(device.programsMade, 2);
}

TEST_F(ShaderTableTest, FailuresAreRecordedPerShader)
{
    // The load succeeds although all three shaders are bad: a compile failure belongs to its
    // entry, and only a malformed chunk fails the whole load.
    ASSERT_TRUE(Load(BuildShdr({Spec("empty", 2, "", ""), Spec("badfrag", 2, kPassVertex, kBroken), Spec("badvert", 2, kBroken, kColour)})));
    ASSERT_EQ(Shader_Count(), 3);
    EXPECT_EQ(Shader_Get(0)->error, "Invalid shader");
    EXPECT_TRUE(Shader_Get(1)->hasError);
    // Stage 0 is the vertex program and 1 the fragment program.
    EXPECT_EQ(Shader_Get(1)->failedStage, 1);
    EXPECT_NE(Shader_Get(1)->error.find("ERROR"), std::string::npos) << Shader_Get(1)->error;
    EXPECT_EQ(Shader_Get(2)->failedStage, 0);
    // The vertex text declares cv_Matrices, yet a failed shader offers no handles.
    EXPECT_EQ(Shader_FindUniform(Shader_Get(1), "cv_Matrices"), -1);

    // Setting a failed shader is a fatal report naming it and its stage, and
    // leaves no program bound.
    Error_ResetState();
    // Set after the reset, which clears it, and before the call that raises the fatal report.
    g_ErrorState.headless = true;
    device.programLog.clear();
    EXPECT_TRUE(Shader_SetByIndex(1));
    EXPECT_EQ(device.programLog, (std::vector<std::string>{"set 0"}));
    const std::string want = "FATAL ERROR in Fragment Shader compilation\n\nShaderName: badfrag\n\n\n" + Shader_Get(1)->error;
    EXPECT_EQ(g_ErrorState.lastError, want + "\n");
    EXPECT_TRUE(g_ErrorState.stop);
    // The error state is global and its stop flag is now set, so it is cleared for the tests that
    // follow.
    Error_ResetState();
    Shader_Reset();
}

TEST_F(ShaderTableTest, MalformedChunksAreRefused)
{
    const ShdrImage good = BuildShdr({Spec("s", 2, kPassVertex, kColour, true, 2, {"a"})});
    // Proves that the untouched image loads, so each refusal below comes from the one thing that
    // was altered.
    ASSERT_TRUE(Load(good));
    // The payload starts with the entry count, followed by one 4-byte offset per entry; this reads
    // the first offset.
    const uint32_t entry = good.Get(good.payload + 4);
    struct Case {
        const char* what;
        uint32_t at;
        uint32_t value;
    } cases[] = {
        {"entry count past the chunk", good.payload, 0x40000000u},
        {"entry past the image", good.payload + 4, static_cast<uint32_t>(good.bytes.size()) - 8},
        {"name past the image", entry, static_cast<uint32_t>(good.bytes.size()) + 4},
        {"vertex text without its NUL", entry + 24, static_cast<uint32_t>(good.bytes.size()) - 1},
        {"attribute count past the image", entry + 40, 0x3FFFFFFFu},
        {"blob past the image", entry + 52, 0xFFFFFF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShdrImage bad = good;
        // The text is made to start at the last byte of the image; with that byte no longer 0, the
        // search for the end has to stop at the image's edge.
        if (std::strcmp(c.what, "vertex text without its NUL") == 0)
            bad.bytes.back() = 'x';
        // This case needs two fields changed together, more than the single offset and value of a
        // table row can describe.
        if (std::strcmp(c.what, "blob past the image") == 0) {
            bad.Put(entry + 48, 8);
            bad.Put(entry + 52, 0xFFFFFF00u);
        } else {
            bad.Put(c.at, c.value);
        }
        EXPECT_FALSE(Load(bad));
        // A refused chunk must leave no entries behind, not even those read before the bad part.
        EXPECT_EQ(Shader_Count(), 0);
    }
}

TEST_F(ShaderTableTest, UnderscoredNameWinsAndLongNamesAreLookedUpWhole)
{
    // Longer than 1022 bytes (the front end takes names up to 1023).
    const std::string longName(1023, 'q');
    const std::string fragment = "uniform float4 _tint;\nuniform float4 tint;\nuniform float4 " + longName +
                                 ";\nfloat4 main(float4 col : COLOR0) : COLOR0 { return col * _tint * tint * " + longName + "; }\n";
    // The fragment program uses all three uniforms, so none can be dropped as unused and shift the
    // handles.
    ASSERT_TRUE(Load(BuildShdr({Spec("s", 2, kPassVertex, fragment)})));
    ShaderEntry* e = Shader_Get(0);
    ASSERT_FALSE(e->hasError) << e->error;
    // Both spellings give handle 1, that of _tint: the name with an underscore in front is
    // preferred even when the plain one exists.
    EXPECT_EQ(Shader_FindUniform(e, "tint"), 1);
    EXPECT_EQ(Shader_FindUniform(e, "_tint"), 1);
    EXPECT_EQ(Shader_FindUniform(e, longName.c_str()), 3);
    // A name cut to 1022 characters must not match the longer uniform.
    EXPECT_EQ(Shader_FindUniform(e, longName.substr(0, 1022).c_str()), -1);
    EXPECT_EQ(Shader_FindUniform(e, "nothing"), -1);
}

TEST_F(ShaderTableTest, SwitchIsLazyAndCommitsBeforeUploads)
{
    ASSERT_TRUE(Load(BuildShdr({Spec("a", 2, kPassVertex, kUniformF)})));
    device.programLog.clear();
    // No shader requested while none is current: nothing to commit.
    Shader_Request(nullptr);
    EXPECT_FALSE(Shader_Changed());
    // The second round asks for the shader that is already current, so nothing is committed and
    // "set 1" appears once in the log.
    for (int i = 0; i < 2; ++i) {
        Shader_Request(Shader_Get(0));
        if (Shader_Changed())
            Shader_Commit();
    }
    ASSERT_GE(device.programLog.size(), 2u);
    EXPECT_EQ(device.programLog[0], "set 1");
    // The commit uploads the five matrices at once, after the switch.
    EXPECT_EQ(device.programLog[1], "constants 0 0");
    EXPECT_EQ(std::count(device.programLog.begin(), device.programLog.end(), "set 1"), 1);
    Shader_Request(nullptr);
    EXPECT_TRUE(Shader_Changed());
    // A request is only compared with the current shader, so going back before a commit cancels
    // the switch.
    Shader_Request(Shader_Get(0));
    EXPECT_FALSE(Shader_Changed());
}

TEST_F(ShaderTableTest, VectorSettersWriteTheirSizeConvertedToTheConstantsType)
{
    const std::string fragment =
        "uniform float2 u_val;\nuniform int u_i;\nuniform bool u_b;\nuniform float4 u_v;\n"
        "float4 main(float4 col : COLOR0) : COLOR0 { return u_b ? float4(u_val * u_i, 0, 1) : u_v; }\n";
    ASSERT_TRUE(Load(BuildShdr({Spec("a", 2, kPassVertex, fragment)})));
    Use(0);
    ShaderEntry* e = Shader_Current();
    const double v[4] = {1.0, 2.0, 0, 0};
    ASSERT_TRUE(Shader_SetUniformF(Shader_FindUniform(e, "u_v"), 2, v));
    // The upload has the size of the constant, four floats, although only two values were
    // announced; the float2 below gets two.
    EXPECT_EQ(Floats(0), (std::vector<float>{1, 2, 0, 0}));
    ASSERT_TRUE(Shader_SetUniformF(Shader_FindUniform(e, "u_val"), 2, v));
    EXPECT_EQ(Floats(1), (std::vector<float>{1, 2}));
    // The fraction is cut towards zero, giving -2 where rounding down would give -3. The same
    // value serves the bool below, where anything but zero is stored as the 4-byte integer 1.
    const double i[4] = {-2.75, 0, 0, 0};
    ASSERT_TRUE(Shader_SetUniformI(Shader_FindUniform(e, "u_i"), 1, i));
    int32_t asInt = 0;
    ASSERT_EQ(device.constantBytes[2].size(), 4u);
    std::memcpy(&asInt, device.constantBytes[2].data(), 4);
    EXPECT_EQ(asInt, -2);
    ASSERT_TRUE(Shader_SetUniformB(Shader_FindUniform(e, "u_b"), 1, i));
    std::memcpy(&asInt, device.constantBytes[3].data(), 4);
    EXPECT_EQ(asInt, 1);
    // Bad handles upload nothing.
    EXPECT_FALSE(Shader_SetUniformF(-1, 1, v));
    // 99 lies beyond the last handle, so both ends of the valid range are tried.
    EXPECT_FALSE(Shader_SetUniformF(99, 1, v));
    // Still the four uploads of the valid calls above.
    EXPECT_EQ(device.constantBytes.size(), 4u);
}

TEST_F(ShaderTableTest, ArraySettersRepackAndStopAtTheRegisterCount)
{
    ASSERT_TRUE(Load(BuildShdr({Spec("a", 2, kPassVertex, kFloat3Array)})));
    Use(0);
    const int u = Shader_FindUniform(Shader_Current(), "u_rows");
    ASSERT_GE(u, 0);
    const float values[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int count : {7, 12}) {
        SCOPED_TRACE(count);
        device.constantBytes.clear();
        device.programLog.clear();
        ASSERT_TRUE(Shader_SetUniformFArray(u, count, values));
        ASSERT_EQ(device.constantBytes.size(), 3u);
        EXPECT_EQ(device.programLog[0], "constants 1 0");
        // Each float3 takes a 16-byte register of its own, so packed script values are spread out
        // at offsets 0, 16 and 32, with 12 bytes written to each.
        EXPECT_EQ(device.programLog[1], "constants 1 16");
        EXPECT_EQ(device.programLog[2], "constants 1 32");
        EXPECT_EQ(Floats(0), (std::vector<float>{1, 2, 3}));
        EXPECT_EQ(Floats(1), (std::vector<float>{4, 5, 6}));
        // Seven values leave the third register incomplete and it is filled up with zeros; with
        // twelve, values 10 to 12 find no register and are dropped.
        EXPECT_EQ(Floats(2), count == 7 ? (std::vector<float>{7, 0, 0}) : (std::vector<float>{7, 8, 9}));
    }
    // A script array far larger than the constant still writes three registers.
    std::vector<float> many(1 << 20, 1.0f);
    device.constantBytes.clear();
    ASSERT_TRUE(Shader_SetUniformFArray(u, static_cast<int>(many.size()), many.data()));
    // The register count of the constant limits the work, not the length of the script array.
    EXPECT_EQ(device.constantBytes.size(), 3u);
}

TEST_F(ShaderTableTest, MatricesAreTransposedOnlyForKindOne)
{
    ASSERT_TRUE(Load(BuildShdr({Spec("k0", 0, kPassVertex, kMatrixRow), Spec("k1", 1, kPassVertex, kMatrixRow)})));
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        Use(kind);
        ASSERT_TRUE(Shader_SetMatrixUniform(Shader_FindUniform(Shader_Current(), "u_m"), 1, m));
        // One upload per register, four for a float4x4.
        ASSERT_EQ(device.constantBytes.size(), 4u);
        // Element i has the value i, so the numbers show the order: kind 0 gets 0 to 3 as given,
        // while kind 1 gets every fourth element, 0, 4, 8 and 12.
        EXPECT_EQ(Floats(0), kind == 0 ? (std::vector<float>{0, 1, 2, 3}) : (std::vector<float>{0, 4, 8, 12}));
        EXPECT_EQ(Floats(3), kind == 0 ? (std::vector<float>{12, 13, 14, 15}) : (std::vector<float>{3, 7, 11, 15}));
    }
}

TEST_F(ShaderTableTest, MatrixChangesReachTheCurrentShader)
{
    ASSERT_TRUE(Load(BuildShdr({Spec("a", 2, kPassVertex, kColour)})));
    // Use has emptied the log, so every upload counted below comes from Render_SetMatrix.
    Use(0);
    Matrix world;
    Matrix_Identity(&world);
    world.m[3][0] = 5.0f;
    Render_SetMatrix(2, world);
    // Changing one matrix sends the whole cv_Matrices array again: 5 matrices of 4 registers are
    // 20 uploads.
    ASSERT_EQ(device.constantBytes.size(), 20u);
    // Register 8 is the first row of matrix 2 (world); row 3 holds the move.
    EXPECT_EQ(Floats(11), (std::vector<float>{5, 0, 0, 1}));
}

}  // namespace
