// screen_save and screen_save_part on the OpenGL device: the saved PNG,
// read by PIL, equals the read-back pixels made opaque; a part is clipped
// to the window, and one wholly outside writes no file.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <sys/stat.h>

#include "command_output.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/gl_fixture.h"
#include "script/function_registry.h"

namespace {

// Saves the drawn frame through the registered script functions and compares the PNG with the
// pixels read back from the device. SetUp points the file folders at a fresh temporary directory
// and registers the functions, Call invokes one by name, and ReadPng brings the file back through
// PIL in the word format that Pixels gives. TearDown undoes this before the GL fixture goes.
class ScreenSave : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Without a device root stays empty, and TearDown takes that as the sign that there is no
        // folder to remove.
        if (s_device == nullptr)
            return;
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/kinet_screen_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        LoadSave_SetFolders((root + "/").c_str(), (root + "/").c_str(), (root + "/").c_str());
        Function_Clear();
        Screen_RegisterSaveFunctions();
    }
    void TearDown() override
    {
        if (!root.empty()) {
            LoadSave_SetFolders("", "", "");
            Directory_Destroy(root.c_str());
        }
        Function_Clear();
        GLFixture::TearDown();
    }
    void Call(const char* name, std::vector<RValue> args)
    {
        int32_t fn = -1;
        // A failed assertion here leaves only Call, not the test that called it.
        ASSERT_TRUE(Function_Find(name, &fn));
        RValue result = RValue_Undefined();
        Function_GetEntryRecord(fn)->function(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        for (RValue& a : args)
            RValue_Free(&a);
    }
    // "w h" then the pixels as 0xAARRGGBB words, as PIL reads the file.
    std::vector<uint32_t> ReadPng(const std::string& path, int* w, int* h)
    {
        std::string text = CommandOutput("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                                         "').convert('RGBA'); print(im.size[0], im.size[1]); "
                                         "print(' '.join('%02x%02x%02x%02x' % (a, r, g, b) for r, g, b, a in im.getdata()))\"");
        std::istringstream in(text);
        in >> *w >> *h;
        std::vector<uint32_t> out;
        std::string word;
        while (in >> word)
            out.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
        return out;
    }
    std::string root;
};

TEST_F(ScreenSave, SavedFileEqualsTheScreenMadeOpaque)
{
    GR_SetColour(0x3366CC);
    GR_SetAlpha(0.5f);
    GR_Draw_Rectangle(10, 10, 60, 40, false);
    GR_SetColour(0x00FF00);
    GR_SetAlpha(1.0f);
    GR_Draw_Circle(70, 30, 12, false);
    // Read before saving, so that both sides come from the same frame.
    std::vector<uint32_t> screen = Pixels();
    Call("screen_save", {RValue_String("shots/full.png")});
    int w = 0, h = 0;
    std::vector<uint32_t> saved = ReadPng(root + "/shots/full.png", &w, &h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    ASSERT_EQ(saved.size(), screen.size());
    // The screen's own alpha is forced to 255 for the comparison, since the blended rectangle may
    // have left another value there.
    for (size_t i = 0; i < saved.size(); ++i)
        ASSERT_EQ(saved[i], screen[i] | 0xFF000000u) << i;

    // Columns -10 to 39 are asked for and 0 to 39 remain, hence a width of 40; rows 5 to 24 all
    // fit.
    Call("screen_save_part", {RValue_String("part.png"), RValue_Real(-10), RValue_Real(5), RValue_Real(50), RValue_Real(20)});
    std::vector<uint32_t> part = ReadPng(root + "/part.png", &w, &h);
    ASSERT_EQ(w, 40);
    ASSERT_EQ(h, 20);
    // The part's last pixel, column 39 of row 19, is column 39 of screen row 5 + 19 = 24.
    EXPECT_EQ(part[19 * 40 + 39], screen[24 * kWidth + 39] | 0xFF000000u);

    Call("screen_save_part", {RValue_String("none.png"), RValue_Real(500), RValue_Real(5), RValue_Real(50), RValue_Real(20)});
    struct stat st;
    EXPECT_NE(stat((root + "/none.png").c_str(), &st), 0);
}

}  // namespace
