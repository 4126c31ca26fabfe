// Models: the text file (golden file, refused headers, short and unbroken
// lines, hostile counts and numbers), the built-ins' file lookup, recorders
// per texture value and recolouring on the recording device.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/file_sandbox.h"
#include "graphics/builtins/d3d_builtins.h"
#include "graphics/d3d/d3d_model.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics_fixture.h"
#include "script/error_report.h"
#include "script_call.h"
#include "test_dirs.h"

namespace {

// Drives 3D models from script calls and from direct graphics calls, then checks the records, the
// files and what the recording device received. Each test starts with no models and with fresh
// save and game folders, so model ids count up from 0 and some tests use those ids as plain
// numbers. Load and Save go through the script built-ins and so cover the file lookup, while the
// line-by-line test hands full paths straight to the loader. The drawing tests build records, draw
// them with several texture values and draw colours, and look into the model's recorder cache and
// the device's buffers.
class D3DModelTest : public RecordingFixture {
protected:
    std::string folder;
    static void SetUpTestSuite()
    {
        // Registers the built-ins just when the lookup fails, so a suite that runs after another
        // one in the same process does not register them twice.
        int32_t index = -1;
        if (!Function_Find("d3d_model_create", &index))
            Init3DFunctions();
    }
    void SetUp() override
    {
        RecordingFixture::SetUp();
        GR_Model_FreeAll();
        // The process id keeps test processes running side by side out of each other's folders,
        // which TearDown deletes whole.
        folder = ::testing::TempDir() + "kinet_models_" + std::to_string(getpid()) + "/";
        const std::string save = folder + "save/", game = folder + "game/";
        File_CreateFolderFor((save + "x").c_str());
        File_CreateFolderFor((game + "x").c_str());
        LoadSave_SetFolders(game.c_str(), save.c_str(), game.c_str());
        Error_ResetState();
        g_ErrorState.headless = true;
    }
    void TearDown() override
    {
        // Cached recorders have buffers on the recording device, so the models go before the base
        // fixture is torn down.
        GR_Model_FreeAll();
        std::system(("rm -rf '" + folder + "'").c_str());
        RecordingFixture::TearDown();
    }
    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteGame(const char* name, const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a test loads it. Binary mode keeps CR LF exactly as the case wrote it.
        std::ofstream(folder + "game/" + name, std::ios::binary) << text;
    }
    // Returns the built-in's number: 1 for a loaded file, 0 for one that was not loaded, -1 for
    // arguments of the wrong type. The string value belongs to this helper, which frees it after
    // the call.
    double Load(double id, const char* name)
    {
        RValue s = RValue_String(name);
        RValue r = CallBuiltin("d3d_model_load", {RValue_Real(id), s});
        RValue_Free(&s);
        return r.val;
    }
    double Save(double id, const char* name)
    {
        RValue s = RValue_String(name);
        RValue r = CallBuiltin("d3d_model_save", {RValue_Real(id), s});
        RValue_Free(&s);
        return r.val;
    }
};

TEST_F(D3DModelTest, SaveWritesTheGoldenFileAndLoadingGivesTheRecordsBack)
{
    const double id = Call("d3d_model_create", {});
    Call("d3d_model_primitive_begin", {id, 4});
    Call("d3d_model_vertex", {id, 1.5, -2.25, 3});
    Call("d3d_model_vertex_texture_colour", {id, 1, 2, 3, 0.5, 0.75, 0x12345, 0.5});
    Call("d3d_model_vertex_normal_texture_color", {id, 1, 2, 3, 0, 0, 1, 0.25, 0.5, 0xFFFFFF, 1});
    Call("d3d_model_primitive_end", {id});
    Call("d3d_model_cylinder", {id, 0, 0, 0, 10, 10, 20, 1, 1, 1, 24});
    Call("d3d_model_ellipsoid", {id, -1, -1, -1, 1, 1, 1, 2, 2, 12.5});
    // The name carries a subfolder that SetUp did not create, so saving has to make it. A
    // successful save answers -1, unlike a successful load, which answers 1.
    EXPECT_EQ(Save(id, "models/golden.d3d"), -1.0);
    const std::string written = ReadAll(folder + "save/models/golden.d3d");
    EXPECT_EQ(written, ReadAll(TestSourceDir() + "/tests/graphics/models/golden.d3d"));

    const double other = Call("d3d_model_create", {});
    EXPECT_EQ(Load(other, "models/golden.d3d"), 1.0);
    const auto& a = GR_Model_Get(static_cast<int>(id))->Records();
    const auto& b = GR_Model_Get(static_cast<int>(other))->Records();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].type, b[i].type);
        // The comparison is exact, with no tolerance, so the written digits must be enough to
        // restore each number.
        for (int s = 0; s < 10; ++s)
            EXPECT_EQ(a[i].slots[s].i, b[i].slots[s].i) << "record " << i << " slot " << s + 1;
    }
    // The colour of the type-5 record and the cylinder's closed flag and steps are integers.
    EXPECT_EQ(b[2].slots[5].i, 0x12345);
    // Records count every call, including begin and end: 0 to 4 are the primitive, 5 is the
    // cylinder and 6 the ellipsoid. Slots 0 to 5 hold the corners and 6 and 7 the repeats, so 8
    // and 9 are closed and steps.
    EXPECT_EQ(b[5].slots[8].i, 1);
    EXPECT_EQ(b[5].slots[9].i, 24);
    EXPECT_EQ(b[6].slots[8].i, 12);  // 12.5 rounds to even
}

TEST_F(D3DModelTest, FilesAreCheckedLineByLine)
{
    struct Case {
        const char* text;
        bool loads;
        size_t records;
    };
    // The cases below are numbered from 0 in order, and the checks after the loop pick models by
    // that number, so a case added in the middle shifts them.
    const std::string maxLine = "3 1 2 3 4 5 6 7 8 9 10";
    const Case cases[] = {
        {"100 \n1\n2 1 2 3\n", false, 0},
        {"101\n1\n2 1 2 3\n", false, 0},
        {"", false, 0},
        {"100\n1\n2 1 2 3", true, 1},                      // last line without a break
        {"\r\n100\r\n2\r\n2 1 2 3\r\n1\r\n", true, 2},     // CR LF and leading breaks
        {"100\n2147483647\n2 1 2 3\n", false, 0},          // a count far past the lines is refused
        {"100\n-5\n2 1 2 3\n", true, 0},
        {"100\n1\n3 1 2\n", true, 1},                       // short line: the rest stays 0
        {"100\n1\n3 1 2 3 1e30 0.5\n", true, 1},            // integer slot saturates
        {"100\n1\n3 1 2 3 nan 0.5\n", true, 1},             // NaN integer slot becomes 0
        {"100\n1\n99999999999 1 2 3\n", true, 1},
        {"100\n3\n2 1 2 3\n", true, 3},                   // missing lines: zeroed records
        {"100\n1048577\n2 1 2 3\n", true, 1048577},
        {"100\n1048578\n2 1 2 3\n", false, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string name = "m" + std::to_string(n++) + ".d3d";
        WriteGame(name.c_str(), c.text);
        // A new model for each case, with nothing destroyed in between, makes the id equal to the
        // case number.
        const int id = GR_Model_Create();
        const bool loaded = GR_Model_Load(id, (folder + "game/" + name).c_str());
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(GR_Model_Get(id)->Records().size(), c.records);
    }
    const D3DModelRecord shortLine = GR_Model_Get(7)->Records()[0];
    EXPECT_EQ(shortLine.type, 3);
    EXPECT_EQ(shortLine.slots[1].f, 2.0f);
    EXPECT_EQ(shortLine.slots[2].f, 0.0f);
    EXPECT_EQ(shortLine.slots[3].i, 0);
    // 1e30 does not fit an integer slot and is held at the largest value; the type 99999999999 of
    // case 10 is treated the same way.
    EXPECT_EQ(GR_Model_Get(8)->Records()[0].slots[3].i, INT32_MAX);
    EXPECT_EQ(GR_Model_Get(9)->Records()[0].slots[3].i, 0);
    EXPECT_EQ(GR_Model_Get(10)->Records()[0].type, INT32_MAX);
    const auto& filled = GR_Model_Get(11)->Records();
    ASSERT_EQ(filled.size(), 3u);
    EXPECT_EQ(filled[0].type, 2);
    // The file announces three records but has one line, so records 1 and 2 must be all zero
    // rather than left over memory.
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(filled[i].type, 0);
        for (const auto& slot : filled[i].slots)
            EXPECT_EQ(slot.i, 0);
    }
    // Drawing the hostile records is harmless.
    for (int id = 0; id < n; ++id)
        GR_Model_Draw(id, 0, 0, 0, -1);
}

TEST_F(D3DModelTest, LoadLooksInTheSaveAreaThenTheGameFolder)
{
    WriteGame("a.d3d", "100\n1\n2 1 2 3\n");
    const double id = Call("d3d_model_create", {});
    EXPECT_EQ(Load(id, "a.d3d"), 1.0);
    EXPECT_EQ(GR_Model_Get(0)->Records().size(), 1u);
    EXPECT_EQ(Load(id, "missing.d3d"), 0.0);
    // A number in place of the file name is an argument error, answered with -1 and so distinct
    // from the 0 of a missing file.
    EXPECT_EQ(CallBuiltin("d3d_model_load", {RValue_Real(id), RValue_Real(3)}).val, -1.0);
    // A name longer than the path buffer is refused, not cut to another name.
    const std::string longName = std::string(1100, 'a');
    WriteGame(longName.substr(0, 200).c_str(), "100\n0\n");
    EXPECT_EQ(Load(id, longName.c_str()), 0.0);
    Call("d3d_model_clear", {id});
    Call("d3d_model_block", {id, 0, 0, 0, 1, 1, 1, 1, 1});
    // The game folder still holds a.d3d with one type-2 record. This puts a block under the same
    // name in the save area, so the type 10 read back below shows which of the two was opened.
    EXPECT_EQ(Save(id, "a.d3d"), -1.0);
    EXPECT_EQ(Load(id, "a.d3d"), 1.0);
    // The model already held the block when it was loaded again; a size of 1 means that loading
    // replaces the records instead of appending to them.
    ASSERT_EQ(GR_Model_Get(0)->Records().size(), 1u);
    EXPECT_EQ(GR_Model_Get(0)->Records()[0].type, 10);
}

TEST_F(D3DModelTest, RecordersPerTextureValueAndRecolouring)
{
    const int own = GR_Model_Create();
    GR_Model_Add(own, 0, {4});
    // Type 3 is a vertex with its own colour and alpha, between a type-0 begin and a type-1 end.
    // The second model uses type 2, which has no colour and takes the draw colour.
    for (int i = 0; i < 3; ++i)
        GR_Model_Add(own, 3, {static_cast<double>(i), 0, 0, 0x00FF00, 1});
    GR_Model_Add(own, 1, {});
    const int plain = GR_Model_Create();
    GR_Model_Add(plain, 0, {5});
    for (int i = 0; i < 5; ++i)
        GR_Model_Add(plain, 2, {static_cast<double>(i), static_cast<double>(i % 2), 0});
    GR_Model_Add(plain, 1, {});

    GR_SetColour(0x0000FF);
    GR_Model_Draw(own, 0, 0, 0, -1);
    GR_Model_Draw(own, 0, 0, 0, 5000);
    GR_Model_Draw(own, 0, 0, 0, -1);
    CD3DModel* m = GR_Model_Get(own);
    // Three draws used two texture values, -1 and 5000, so the third draw must have found the
    // first one's recorder again.
    ASSERT_EQ(m->Cache().size(), 2u);
    GraphicsRecorder* first = m->Cache().front().get();
    EXPECT_EQ(first->Key(), 1);
    EXPECT_EQ(device.deviceBuffers.size(), 2u);  // one per texture value
    GR_SetColour(0xFF0000);
    GR_Model_Draw(own, 0, 0, 0, -1);
    EXPECT_EQ(device.deviceBuffers.size(), 2u);  // one per texture value
    // The vertices keep their own green although the draw colour is now blue, which is why no new
    // buffer was needed. The 01 in the red byte is the low bit set on a vertex's own colour.
    EXPECT_EQ(first->Vertices(GraphicsRecorder::TRIANGLES)[0].colour, 0xFF01FF00u);
    // One world matrix is noted per buffer drawn: three draws before the colour change and one
    // after it.
    EXPECT_EQ(device.bufferWorlds.size(), 4u);

    GR_SetColour(0x0000FF);
    GR_Model_Draw(plain, 0, 0, 0, -1);
    GraphicsRecorder* r = GR_Model_Get(plain)->Cache().front().get();
    const auto& tri = r->Vertices(GraphicsRecorder::TRIANGLES);
    // Five strip vertices make three triangles, stored as a list of nine vertices.
    ASSERT_EQ(tri.size(), 9u);
    // The strip's second triangle is turned round: (V3, V2, V1).
    EXPECT_EQ(tri[3].x, 3.0f);
    EXPECT_EQ(tri[4].x, 2.0f);
    EXPECT_EQ(tri[5].x, 1.0f);
    EXPECT_EQ(tri[0].colour, 0xFFFF0000u & ~1u);
    const size_t builtBefore = device.deviceBuffers.size();
    // These vertices follow the draw colour, so the change costs one new device buffer, while the
    // same recorder stays in use with its vertices recoloured.
    GR_SetColour(0x00FF00);
    GR_Model_Draw(plain, 0, 0, 0, -1);
    EXPECT_EQ(device.deviceBuffers.size(), builtBefore + 1);
    EXPECT_EQ(r->Vertices(GraphicsRecorder::TRIANGLES)[0].colour, 0xFF00FF00u & ~1u);
}

TEST_F(D3DModelTest, TheCacheIsBoundedAndFreedSlotsAreReused)
{
    const int id = GR_Model_Create();
    GR_Model_Add(id, 10, {0, 0, 0, 1, 1, 1, 1, 1});
    for (int t = 0; t < 200; ++t)
        GR_Model_Draw(id, 0, 0, 0, 20000 + t);
    EXPECT_EQ(GR_Model_Get(id)->Cache().size(), CD3DModel::kMaxRecorders);
    // A second model is made before the first is destroyed, so the free slot lies below a live one
    // and the next create must fill that gap.
    const int second = GR_Model_Create();
    GR_Model_Destroy(id);
    EXPECT_EQ(GR_Model_Create(), id);
    EXPECT_NE(second, id);
}

TEST_F(D3DModelTest, DrawingOffsetsTheWorldAndRestoresIt)
{
    const int id = GR_Model_Create();
    GR_Model_Add(id, 10, {0, 0, 0, 1, 1, 1, 1, 1});
    GR_3D_TransformSetTranslation(1, 2, 3);
    Matrix before;
    Render_GetMatrix(MATRIX_WORLD, &before);
    GR_Model_Draw(id, 10, 20, 30, -1);
    Matrix after;
    Render_GetMatrix(MATRIX_WORLD, &after);
    EXPECT_EQ(after.m[3][0], before.m[3][0]);
    // The device's own copy of the world matrix must be back as well, not just the one that
    // Render_GetMatrix reports.
    EXPECT_EQ(device.transforms[2].m[3][0], 1.0f);
    ASSERT_EQ(device.bufferWorlds.size(), 1u);
    // The buffer was drawn with the offset added to the current translation: 1 + 10 in x and 3 +
    // 30 in z.
    EXPECT_EQ(device.bufferWorlds[0].m[3][0], 11.0f);
    EXPECT_EQ(device.bufferWorlds[0].m[3][2], 33.0f);
}

}  // namespace
