// Sprite drawing built-ins on the OpenGL device, read back and compared
// with references composed independently (sprite_reference.py, PIL and
// numpy) from the same page image, within 2 per channel.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "command_output.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/gl_fixture.h"
#include "graphics/images/image_write.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "resources/builtins/background_builtins.h"
#include "base/game_header.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/error_report.h"
#include "script/function_registry.h"


namespace {

// At 32 the largest coordinate times 8 is 248, which fits a colour channel, and the UVs, being
// multiples of 1/32, are exact in a float.
constexpr int kPage = 32;

// Gives neighbouring texels different colours, so a draw shifted by one texel shows. Every fifth
// diagonal is half transparent to exercise blending: (3, 5) is 0xFF18284B and (4, 6) is
// 0x80203078.
uint32_t PagePixel(int x, int y)
{
    uint32_t a = (x + y) % 5 == 0 ? 0x80u : 0xFFu;
    return (a << 24) | (uint32_t(x * 8) << 16) | (uint32_t(y * 8) << 8) | uint32_t((x * y * 5) & 255);
}

// `args` leaves out argument 0, the sprite or background index, which Run puts in front.
struct Call {
    const char* builtin;
    std::vector<double> args;
};

// `reference` is the text the Python script draws from, and may hold several lines when a case
// makes several calls.
struct Case {
    const char* name;
    std::vector<Call> calls;
    const char* reference;
};

// Puts one page image in two places, as a texture for the built-ins and as a PNG for the reference
// script, then builds a one-frame sprite on it. Tests draw through the function table, read the
// frame back and compare it with the script's pixels.
class SpritePixels : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Without a device nothing below is created, and TearDown makes the same check before
        // freeing.
        if (s_device == nullptr)
            return;
        // The function table is global; after this it holds just the groups registered here.
        Function_Clear();
        Sprite_RegisterDrawFunctions();
        Sprite_RegisterTextureFunctions();
        Texture_RegisterFunctions();
        Background_RegisterDrawFunctions();
        Sprite_Init();
        Background_Init();
        GameHeader_Reset();
        std::vector<uint32_t> page(kPage * kPage);
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x)
                page[y * kPage + x] = PagePixel(x, y);
        texture = TextureTable_CreateFromPixels(kPage, kPage, page.data());
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_GE(texture, 0);
        // Names per test: the cases run in parallel processes.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        pagePath = ::testing::TempDir() + "kinet_sprite_page_" + test + ".png";
        // The texture takes the page as it is, while the encoder needs red and blue swapped, so
        // the swap is done on a copy.
        std::vector<uint32_t> rgba(page);
        GR_SwapRedBlue(rgba.data(), kPage, kPage);
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(rgba.data(), kPage, kPage, &png));
        // The stream is a temporary and closes with this statement, so the script finds a complete
        // file.
        std::ofstream(pagePath, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        // A trimmed frame: 10 x 7 stored at (3, 5), placed at (2, 1) of 16 x 12.
        entry = {3, 5, 10, 7, 2, 1, 10, 7, 16, 12, static_cast<int16_t>(texture)};
        index = Sprite_CreateNew();
        CSprite* s = Sprite_Get(index);
        // The sprite keeps the address of the fixture's member, so `entry` has to stay in place
        // until Sprite_Init drops the sprite in TearDown.
        s->entries = {&entry};
        s->frameCount = 1;
        s->width = 16;
        s->height = 12;
        s->xOrigin = 4;
        s->yOrigin = 3;
        // Comes after the size, origin and entries are set, so that the box is worked out from the
        // finished sprite.
        s->ComputeBoundingBox();
    }
    void TearDown() override
    {
        // Backgrounds and sprites go before the texture that their page entry names. The header is
        // reset because a test may have changed its major version.
        if (s_device != nullptr) {
            GameHeader_Reset();
            Background_Init();
            Sprite_Init();
            TextureTable_Free(texture);
            Function_Clear();
        }
        GLFixture::TearDown();
    }

    // For built-ins whose answer matters: the arguments are passed as given, and an unknown name
    // is recorded as a failure and answers undefined. An array in the result belongs to the
    // caller, who frees it.
    RValue Call1(const char* builtin, std::vector<RValue> args)
    {
        int32_t fn = -1;
        EXPECT_TRUE(Function_Find(builtin, &fn)) << builtin;
        RValue result = RValue_Undefined();
        if (fn >= 0)
            Function_GetEntryRecord(fn)->function(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }

    void Run(const Call& c) { Run(c, index); }
    // Puts `first` in front of the call's arguments as argument 0 and drops the result, since a
    // draw is judged by its pixels. An unknown name ends the call here, before the table is read
    // with a bad index.
    void Run(const Call& c, int first)
    {
        int32_t fn = -1;
        ASSERT_TRUE(Function_Find(c.builtin, &fn)) << c.builtin;
        std::vector<RValue> args;
        args.push_back(RValue_Real(first));
        for (double v : c.args)
            args.push_back(RValue_Real(v));
        RValue result = RValue_Undefined();
        Function_GetEntryRecord(fn)->function(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    }

    // Asks the script for the whole batch in one process and reads back one line per case, each a
    // row of hexadecimal pixels. The "---" line ends a case, so a reference may span several
    // lines.
    std::vector<std::vector<uint32_t>> References(const std::vector<Case>& cases)
    {
        std::ostringstream script;
        for (const Case& c : cases)
            script << c.reference << "\n---\n";
        std::string in = pagePath + ".cases";
        std::ofstream(in) << script.str();
        // The numbers repeat SetUp's page entry, frame size and origin (4, 3); a change in one
        // place has to be made in the other.
        std::string cmd = std::string("/usr/bin/python3 ") + TestSourceDir() + "/tests/resources/sprite_reference.py " + pagePath +
                          " 3 5 10 7 2 1 10 7 16 12 4 3 < " + in + " 2>&1";
        std::string text = CommandOutput(cmd);
        std::vector<std::vector<uint32_t>> out;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string w;
            // Adds an entry even for an empty line, so positions keep matching the cases.
            out.emplace_back();
            while (words >> w)
                out.back().push_back(static_cast<uint32_t>(std::strtoul(w.c_str(), nullptr, 16)));
        }
        // Script errors arrive through the merged stderr and upset this count, and the start of
        // the text is then shown. It is an EXPECT because ASSERT cannot be used in a function that
        // returns a value; callers assert the size themselves.
        EXPECT_EQ(out.size(), cases.size()) << text.substr(0, 1500);
        return out;
    }

    // Compares the frame with a reference within 2 per channel; the count of
    // non-black pixels.
    int ExpectPixels(const std::vector<uint32_t>& want)
    {
        std::vector<uint32_t> got = Pixels();
        EXPECT_EQ(got.size(), want.size());
        int bad = 0, drawn = 0;
        // Stops at the shorter of the two, so a size mismatch is reported without reading past an
        // end.
        for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
            // Alpha is masked off here, though the comparison below covers all four channels.
            drawn += (got[i] & 0xFFFFFFu) != 0;
            for (int shift = 0; shift < 32; shift += 8) {
                int a = (got[i] >> shift) & 255, b = (want[i] >> shift) & 255;
                // Counts channels rather than pixels and prints the first four, so one wrong draw
                // does not flood the log.
                if (std::abs(a - b) > 2 && bad++ < 4)
                    ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << got[i] << " vs "
                                  << want[i];
            }
        }
        return drawn;
    }

    // Runs each case on a fresh frame (argument 0 of every call is `first`)
    // and compares with its reference within 2 per channel; `minDrawn`
    // non-black pixels are expected (0: the frame must stay black).
    void ExpectCases(const std::vector<Case>& cases, int first, int minDrawn = 21)
    {
        std::vector<std::vector<uint32_t>> want = References(cases);
        ASSERT_EQ(want.size(), cases.size());
        for (size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(cases[k].name);
            // Starts from a fresh frame, so what one case drew cannot show in the next.
            RestartFrame();
            for (const Call& c : cases[k].calls)
                Run(c, first);
            int drawn = ExpectPixels(want[k]);
            // Catches a draw that leaves the frame black when its reference is black too.
            if (minDrawn > 0)
                EXPECT_GE(drawn, minDrawn);
            else
                EXPECT_EQ(drawn, 0);
        }
    }

    int texture = -1;
    int index = -1;
    std::string pagePath;
    // Sprites, backgrounds and the font in these tests point at this entry instead of holding one
    // of their own.
    TexturePageEntry entry{};
};

TEST_F(SpritePixels, DrawFormsMatchReferences)
{
    // The first case shows the arithmetic: drawn at (20, 15) with origin (4, 3) and trim offset
    // (2, 1), the stored texels start at (18, 13) and cover 10 x 7 pixels. In
    // "part_past_right_and_bottom" the part reaches beyond the 16 x 12 frame, and just columns 6
    // to 11 and rows 4 to 7 hold texels. With a single frame, the numbers -3 and 5 both wrap to 0.
    const std::vector<Case> cases = {
        {"sprite", {{"draw_sprite", {0, 20, 15}}}, "sprite(20, 15)"},
        {"ext_scaled_tinted",
         {{"draw_sprite_ext", {0, 40, 30, 2, 3, 0, 0x40C0FF, 0.5}}},
         "ext(40, 30, 2, 3, 0, 0x40C0FF, 0.5)"},
        {"ext_rotated", {{"draw_sprite_ext", {0, 50, 32, 2, 2, 90, 0xFFFFFF, 1}}}, "ext(50, 32, 2, 2, 90, 0xFFFFFF, 1)"},
        {"ext_flipped", {{"draw_sprite_ext", {0, 48, 30, -2, 1, 180, 0xFFFFFF, 1}}}, "ext(48, 30, -2, 1, 180, 0xFFFFFF, 1)"},
        {"stretched", {{"draw_sprite_stretched", {0, 10, 8, 32, 36}}}, "stretched(10, 8, 32, 36, 0xFFFFFF, 1)"},
        {"stretched_ext",
         {{"draw_sprite_stretched_ext", {0, 10, 8, 48, 24, 0x00FF80, 0.75}}},
         "stretched(10, 8, 48, 24, 0x00FF80, 0.75)"},
        {"part", {{"draw_sprite_part", {0, 4, 2, 6, 5, 10, 10}}}, "part(4, 2, 6, 5, 10, 10, 1, 1, 0xFFFFFF, 1)"},
        {"part_clipped",
         {{"draw_sprite_part_ext", {0, 0, 0, 9, 6, 30, 20, 3, 2, 0xFF8040, 1}}},
         "part(0, 0, 9, 6, 30, 20, 3, 2, 0xFF8040, 1)"},
        {"part_past_right_and_bottom",
         {{"draw_sprite_part_ext", {0, 6, 4, 12, 10, 30, 20, 2, 2, 0xFFFFFF, 1}}},
         "part(6, 4, 12, 10, 30, 20, 2, 2, 0xFFFFFF, 1)"},
        {"general_past_right",
         {{"draw_sprite_general", {0, 5, 0, 12, 12, 10, 10, 3, 3, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}}},
         "general(5, 0, 12, 12, 10, 10, 3, 3, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1)"},
        {"general",
         {{"draw_sprite_general", {0, 3, 2, 8, 6, 12, 6, 4, 4, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.8}}},
         "general(3, 2, 8, 6, 12, 6, 4, 4, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.8)"},
        {"tiled", {{"draw_sprite_tiled_ext", {0, 5, 7, 1, 2, 0xFFFFFF, 1}}}, "tiled(5, 7, 1, 2, 0xFFFFFF, 1)"},
        {"frame_wraps", {{"draw_sprite", {-3, 20, 15}}, {"draw_sprite", {5, 60, 40}}}, "sprite(20, 15)\nsprite(60, 40)"},
    };
    ExpectCases(cases, index);
}

// Repeats far smaller than a pixel (billions of them on the screen) are
// drawn, at the cost of the pixels rather than of the repeats: each pixel
// shows the texel of the frame under its centre, blended over black, or
// nothing where that falls in the trimmed frame's margins.
TEST_F(SpritePixels, TinyRepeatsShowTheFramesTexels)
{
    RValue result = RValue_Undefined();
    int32_t fn = -1;
    ASSERT_TRUE(Function_Find("draw_sprite_tiled_ext", &fn));
    // The scale lies just above 1/10000, below which tiling draws nothing. A repeat is 16 *
    // 0.00011 = 0.00176 pixels wide, some 568 to a pixel across and 757 down, so looping over the
    // repeats would not finish in reasonable time.
    RValue args[8] = {RValue_Real(index), RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(0.00011),
                      RValue_Real(0.00011), RValue_Real(0xFFFFFF), RValue_Real(1)};
    Function_GetEntryRecord(fn)->function(&result, nullptr, nullptr, 8, args);
    // Tells whether a pixel could be one of the 70 stored texels, at page columns 3 to 12 and rows
    // 5 to 11. Which one it should be is not checked.
    auto isStoredTexel = [](uint32_t p) {
        for (int y = 5; y < 12; ++y)
            for (int x = 3; x < 13; ++x) {
                const uint32_t t = PagePixel(x, y), a = t >> 24;
                bool same = true;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Blending over black leaves colour * alpha / 255: texel (4, 6) has red 32 at
                    // alpha 128 and shows as 16.
                    const int want = static_cast<int>(((t >> shift) & 255) * a / 255), got = (p >> shift) & 255;
                    same = same && std::abs(got - want) <= 2;
                }
                if (same)
                    return true;
            }
        return false;
    };
    int drawn = 0, strange = 0;
    for (uint32_t p : Pixels()) {
        // Black means a margin: the weakest stored red is 24, or 12 at half alpha, so no stored
        // texel blends to black.
        if ((p & 0xFFFFFFu) == 0)
            continue;
        ++drawn;
        strange += !isStoredTexel(p);
    }
    EXPECT_EQ(strange, 0);
    // 70 of the frame's 192 texels are stored.
    EXPECT_GT(drawn, kWidth * kHeight / 5);
    // The stored share is 70 / 192, about 0.36. The bounds of 1/5 and 3/5 leave room for uneven
    // sampling, yet fail if the margins are filled in or the texels are mostly lost.
    EXPECT_LT(drawn, kWidth * kHeight * 3 / 5);
}

TEST_F(SpritePixels, TextureValuesAreLookedUpNotDereferenced)
{
    RValue tex = Call1("sprite_get_texture", {RValue_Real(index), RValue_Real(0)});
    ASSERT_EQ(tex.kind, VALUE_PTR);
    // The texture value of a packaged sprite is the address of its page entry, not a texture id.
    EXPECT_EQ(tex.ptr, &entry);
    EXPECT_EQ(Call1("texture_exists", {RValue_Real(texture)}).val, 1.0);
    EXPECT_EQ(Call1("texture_exists", {tex}).val, 0.0);  // a page entry is not a texture id
    // An arbitrary address: the built-in has to compare it with what it knows, as reading through
    // it could crash.
    EXPECT_EQ(Call1("texture_exists", {RValue_Ptr(reinterpret_cast<void*>(0x12345678))}).val, 0.0);
    RValue uvs = Call1("sprite_get_uvs", {RValue_Real(index), RValue_Real(0)});
    // The stored rectangle on the 32-pixel page comes first, its right and bottom being 3 + 10 and
    // 5 + 7. Then follow the trim offsets in pixels and the stored share of the full width and
    // height, 10 of 16 and 7 of 12.
    const float want[8] = {3 / 32.0f, 5 / 32.0f, 13 / 32.0f, 12 / 32.0f, 2, 1, 10 / 16.0f, 7 / 12.0f};
    for (int i = 0; i < 8; ++i) {
        RValue e = RValue_Undefined();
        ASSERT_TRUE(RValue_ArrayGet(&e, &uvs, i));
        EXPECT_FLOAT_EQ(static_cast<float>(e.val), want[i]) << i;
    }
    RValue_Free(&uvs);
}

// Backgrounds and fonts answer the texture values and UVs of their page
// entries as sprites do; a run-time background answers its texture id and
// 0, 0, 1, 1; missing ones are reported and answer nothing.
TEST_F(SpritePixels, BackgroundAndFontTextureValues)
{
    // SetUp does not reset the fonts, so this test clears them itself, both here and at the end.
    Background_Init();
    Font_Init();
    int packaged = Background_AddNew();
    Background_Get(packaged)->pageEntry = &entry;
    // Has a texture id and no page entry, as a background made at run time does.
    int own = Background_AddNew();
    Background_Get(own)->textureId = texture;
    auto font = std::make_unique<CFontCV>();
    font->pageEntry = &entry;
    int f = Font_Append(std::move(font));

    RValue tex = Call1("background_get_texture", {RValue_Real(packaged)});
    ASSERT_EQ(tex.kind, VALUE_PTR);
    EXPECT_EQ(tex.ptr, &entry);
    tex = Call1("font_get_texture", {RValue_Real(f)});
    ASSERT_EQ(tex.kind, VALUE_PTR);
    EXPECT_EQ(tex.ptr, &entry);
    tex = Call1("background_get_texture", {RValue_Real(own)});
    ASSERT_EQ(tex.kind, VALUE_PTR);
    // Here the pointer value carries the texture id itself, not an address.
    EXPECT_EQ(reinterpret_cast<intptr_t>(tex.ptr), texture);

    struct UVCase {
        const char* builtin;
        int index;
        float want[4];
    } uvCases[] = {
        {"background_get_uvs", packaged, {3 / 32.0f, 5 / 32.0f, 13 / 32.0f, 12 / 32.0f}},
        {"font_get_uvs", f, {3 / 32.0f, 5 / 32.0f, 13 / 32.0f, 12 / 32.0f}},
        {"background_get_uvs", own, {0, 0, 1, 1}},
    };
    for (const UVCase& c : uvCases) {
        SCOPED_TRACE(c.builtin);
        RValue uvs = Call1(c.builtin, {RValue_Real(c.index), RValue_Real(0)});
        for (int i = 0; i < 4; ++i) {
            RValue e = RValue_Undefined();
            ASSERT_TRUE(RValue_ArrayGet(&e, &uvs, i));
            EXPECT_FLOAT_EQ(static_cast<float>(e.val), c.want[i]) << i;
        }
        RValue e = RValue_Undefined();
        // Backgrounds and fonts answer four values where sprites answer eight, so index 4 must be
        // out of range.
        EXPECT_FALSE(RValue_ArrayGet(&e, &uvs, 4));
        RValue_Free(&uvs);
    }

    struct Missing {
        const char* builtin;
        const char* message;
    } missing[] = {
        {"background_get_texture", "Trying to get texture from non-existing background."},
        {"background_get_uvs", "Trying to get texture from non-existing background."},
        {"font_get_texture", "trying to get texture from non-existing font"},
        {"font_get_uvs", "trying to get texture from non-existing font"},
    };
    for (const Missing& m : missing) {
        // Cleared before each call, so a message left by the previous built-in cannot satisfy the
        // check.
        g_ErrorState.lastError.clear();
        RValue r = Call1(m.builtin, {RValue_Real(77), RValue_Real(0)});
        EXPECT_NE(r.kind, VALUE_PTR) << m.builtin;
        EXPECT_NE(g_ErrorState.lastError.find(m.message), std::string::npos) << m.builtin << ": " << g_ErrorState.lastError;
    }
    // The tables still point at the fixture's entry, so they are emptied before it goes away.
    Background_Init();
    Font_Init();
}

// With texture blending off a textured draw shows the texture alone: the
// tint and alpha of the draw are ignored until blending is on again.
TEST_F(SpritePixels, TextureBlendingOffShowsTheTextureAlone)
{
    // References reads just the reference text, so the calls are left empty. Entry 0 is the bare
    // texture, entry 1 the same draw with tint and half alpha.
    std::vector<std::vector<uint32_t>> want = References({{"plain", {}, "ext(40, 30, 2, 2, 0, 0xFFFFFF, 1)"},
                                                          {"tinted", {}, "ext(40, 30, 2, 2, 0, 0x0000FF, 0.5)"}});
    ASSERT_EQ(want.size(), 2u);
    auto draw = [&] { Run({"draw_sprite_ext", {0, 40, 30, 2, 2, 0, 0x0000FF, 0.5}}); };
    struct Step {
        double blending;
        size_t reference;
    } steps[] = {{0, 0}, {1, 1}};
    // The draw is the same in both steps; the blending switch alone decides which reference it
    // must match.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.blending);
        RestartFrame();
        // Has to follow RestartFrame, which turns blending back on.
        Call1("texture_set_blending", {RValue_Real(st.blending)});
        draw();
        ExpectPixels(want[st.reference]);
    }
    // A new frame starts with blending on again.
    Call1("texture_set_blending", {RValue_Real(0)});
    // Nothing turns blending on explicitly here, so a match with the tinted reference shows that
    // the restart did.
    RestartFrame();
    draw();
    ExpectPixels(want[1]);
}

// In packages of major version 2 or more the draw_background built-ins take
// a sprite and draw its frame 0 with the same arguments.
TEST_F(SpritePixels, BackgroundBuiltinsDrawSpritesInNewerPackages)
{
    // The built-ins were registered in SetUp, before this line, so they must consult the version
    // when they are called. TearDown resets the header.
    Game_Header().majorVersion = 2;
    // These calls carry no frame number, unlike the draw_sprite forms; the index that Run adds is
    // a sprite's.
    const std::vector<Case> cases = {
        {"background", {{"draw_background", {20, 15}}}, "sprite(20, 15)"},
        {"ext", {{"draw_background_ext", {50, 32, 2, 2, 90, 0xFFFFFF, 1}}}, "ext(50, 32, 2, 2, 90, 0xFFFFFF, 1)"},
        {"stretched", {{"draw_background_stretched", {10, 8, 32, 36}}}, "stretched(10, 8, 32, 36, 0xFFFFFF, 1)"},
        {"part", {{"draw_background_part", {4, 2, 6, 5, 10, 10}}}, "part(4, 2, 6, 5, 10, 10, 1, 1, 0xFFFFFF, 1)"},
        {"general",
         {{"draw_background_general", {3, 2, 8, 6, 12, 6, 4, 4, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.8}}},
         "general(3, 2, 8, 6, 12, 6, 4, 4, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.8)"},
        {"tiled", {{"draw_background_tiled_ext", {5, 7, 1, 2, 0xFFFFFF, 1}}}, "tiled(5, 7, 1, 2, 0xFFFFFF, 1)"},
    };
    ExpectCases(cases, index);
    // A sprite index that does not exist is reported as a missing background.
    g_ErrorState.lastError.clear();
    // No sprite has index 99, and the message still speaks of a background, after the built-in's
    // own name.
    Run({"draw_background", {20, 15}}, 99);
    EXPECT_NE(g_ErrorState.lastError.find("Trying to draw non-existing background."), std::string::npos);
}

// A package background tiled by draw_background_tiled covers the whole view
// (not only the room, here of size 0); scales below 1/10000, negative ones
// included, draw nothing.
TEST_F(SpritePixels, BackgroundTiledCoversTheViewAndRefusesNegativeScales)
{
    // The header keeps its reset version in this test, so `b` is looked up among the backgrounds
    // and not the sprites.
    int b = Background_AddNew();
    Background_Get(b)->pageEntry = &entry;
    Background_Get(b)->width = 16;
    Background_Get(b)->height = 12;
    ExpectCases({{"tiled", {{"draw_background_tiled", {5, 7}}}, "tiled(5, 7, 1, 1, 0xFFFFFF, 1)"},
                 {"tiled_ext", {{"draw_background_tiled_ext", {-3, 2, 2, 1, 0x40C0FF, 0.5}}},
                  "tiled(-3, 2, 2, 1, 0x40C0FF, 0.5)"}},
                b);
    // "pass" draws nothing in the reference, and a minimum of 0 demands a frame without any
    // non-black pixel. Scales of -1 and -2 are below the limit, so they are refused rather than
    // drawn mirrored.
    ExpectCases({{"negative x", {{"draw_background_tiled_ext", {5, 7, -1, 1, 0xFFFFFF, 1}}}, "pass"},
                 {"negative y", {{"draw_background_tiled_ext", {5, 7, 1, -2, 0xFFFFFF, 1}}}, "pass"}},
                b, 0);
}

}  // namespace
