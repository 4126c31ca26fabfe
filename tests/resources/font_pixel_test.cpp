// Text drawn through the OpenGL device on llvmpipe, read back and compared
// with reference images from text_reference.py: a package font cut from the
// same page pixels with PIL, and a DejaVu TrueType font against PIL's own
// FreeType rendering of the same glyphs and size.
#include <cmath>
#include "test_dirs.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_sandbox.h"
#include "graphics/gl_fixture.h"
#include "graphics/python_image.h"
#include "graphics/text/text_draw.h"
#include "graphics/texture_table.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_module.h"
#include "resources/fonts/font_table.h"
#include "resources/fonts/glyph_cache.h"


namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDejaVu = "DejaVuSans.ttf";

// The package font: glyph rectangles on a 24 x 9 page entry at (2, 1) of a
// 32 x 16 page.
constexpr int kPageW = 32, kPageH = 16, kEntryX = 2, kEntryY = 1;
// x and y are relative to the page entry, not the page. shift is how far the pen moves after the
// glyph, and offset moves the drawn rectangle right of the pen.
struct TestGlyph {
    uint32_t c;
    int x, y, w, h, shift, offset;
};
// Sorted by character. The space has no pixels and only moves the pen by 3. 0x25AF is the glyph
// drawn for characters the font lacks. The rectangles end at column 22 and row 7, inside the 24 x
// 9 entry.
const TestGlyph kGlyphs[] = {
    {' ', 0, 0, 0, 0, 3, 0},   {'A', 0, 0, 5, 7, 6, 0},   {'B', 6, 0, 5, 7, 6, 1},
    {'C', 12, 0, 4, 7, 5, 0},  {0x25AF, 17, 0, 5, 7, 6, 0},
};

std::vector<uint32_t> PagePixels()
{
    // Texels outside the glyphs are white with alpha 0, so only alpha decides what shows.
    std::vector<uint32_t> px(kPageW * kPageH, 0x00FFFFFFu);
    for (const TestGlyph& g : kGlyphs)
        for (int j = 0; j < g.h; ++j)
            for (int i = 0; i < g.w; ++i) {
                // Gives one of five alpha levels from 0 to 252 in steps of 63. For 'A' at i = 1, j
                // = 0 the sum is 37 + 325 = 362, the remainder 2 and the alpha 126. Neighbouring
                // texels differ, so a picture shifted by one texel does not match.
                uint32_t a = ((i * 37 + j * 11 + g.c * 5) % 5) * 63;
                // Adds the entry's origin to the glyph's. The first texel of 'B' is at row 1,
                // column 2 + 6 = 8, which is index 40.
                px[(kEntryY + g.y + j) * kPageW + kEntryX + g.x + i] = 0x00FFFFFFu | (a << 24);
            }
    return px;
}

// Appends low byte first. The offsets patched in later with memcpy use the host's byte order, so
// the two agree on a little-endian host.
void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A package image with one FONT chunk (payload at 8) naming a page entry
// on texture `texture`.
std::vector<uint8_t> FontPackage(int texture)
{
    // Builds the same layout as a real chunk from front to back: count, slot, name, page entry,
    // font record, glyph list, glyph records, character map. Offsets are absolute in the package.
    // They are kept as numbers rather than pointers because the vector may reallocate as it grows.
    std::vector<uint8_t> b(8, 0);
    Put32(b, 1);
    size_t slot = b.size();
    Put32(b, 0);
    size_t name = b.size();
    for (char c : std::string("fntTest"))
        b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
    size_t page = b.size();
    // Eleven 16-bit values. The first two place the entry at (2, 1) on the page, and the last
    // names the texture, which must therefore exist before the package is built.
    for (int16_t v : {int16_t(kEntryX), int16_t(kEntryY), int16_t(24), int16_t(9), int16_t(0), int16_t(0), int16_t(24),
                      int16_t(9), int16_t(24), int16_t(9), static_cast<int16_t>(texture)})
        Put16(b, static_cast<uint16_t>(v));
    size_t entry = b.size();
    std::memcpy(&b[slot], &entry, 4);
    // One string serves as both resource name and face name. The rest are size 12, not bold, not
    // italic, first character 32, last 127 and the offset of the page entry.
    for (uint32_t v : {uint32_t(name), uint32_t(name), 12u, 0u, 0u, 32u, 127u, uint32_t(page)})
        Put32(b, v);
    float one = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &one, 4);
    Put32(b, bits);
    Put32(b, bits);
    Put32(b, static_cast<uint32_t>(std::size(kGlyphs)));
    size_t list = b.size();
    // Reserves the glyph list first; each slot is filled in the loop below, when its record's
    // offset is known.
    b.resize(list + 4 * std::size(kGlyphs));
    for (size_t k = 0; k < std::size(kGlyphs); ++k) {
        uint32_t at = static_cast<uint32_t>(b.size());
        std::memcpy(&b[list + 4 * k], &at, 4);
        const TestGlyph& g = kGlyphs[k];
        // The closing 0 is the kerning pair count, so the next record follows directly after 16
        // bytes.
        for (int v : {int(g.c), g.x, g.y, g.w, g.h, g.shift, g.offset, 0})
            Put16(b, static_cast<uint16_t>(v));
    }
    // The character map, 256 entries of 2 bytes. It has to be present even when all zero, because
    // a chunk too short for it is a load error.
    b.resize(b.size() + 512, 0);
    return b;
}

// One picture made in two ways: draw makes it through the device, and reference makes it in
// Python. The two must describe the same text, position and colour.
struct TextCase {
    const char* name;
    std::function<void()> draw;
    std::string reference;  // Python lines after the helpers
    int tolerance;
};

// Runs every reference in one Python process; one image per case.
std::vector<std::vector<uint32_t>> References(const std::string& prelude, const std::vector<TextCase>& cases)
{
    // One file per process: ctest runs the cases of this file side by side.
    std::string path = ::testing::TempDir() + "kinet_text_cases_" + std::to_string(getpid()) + ".py";
    {
        // The enclosing block closes the stream, so the whole script is on disk before Python
        // opens it.
        std::ofstream f(path);
        f << std::string("import sys\nsys.path.insert(0, '") + TestSourceDir() + "/tests/resources')\nfrom text_reference import *\n"
          << prelude << "\n";
        // Each case is bracketed by reset() and out(), so nothing drawn by one reference carries
        // into the next and the output has one line per case.
        for (const TextCase& c : cases)
            f << "reset()\n" << c.reference << "\nout()\n";
    }
    std::vector<std::vector<uint32_t>> images;
    std::string text;
    int status = RunPythonFile(path, &text);
    // A negative status returns no images and records no failure here. The size check in RunCases
    // then stops the test.
    if (status < 0)
        return images;
    if (status != 0) {
        // Script errors are reported with the start of the output, cut at 3000 characters.
        ADD_FAILURE() << text.substr(0, 3000);
        return images;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        // The image is added before its words are read, so even an empty line takes its place and
        // the images stay in step with the cases.
        images.emplace_back();
        while (in >> word)
            images.back().push_back(static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
    }
    return images;
}

// Number of pixels with a channel further than `tolerance` from the reference.
int CountDifferent(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int tolerance, std::string* first)
{
    int bad = 0;
    // Stops at the shorter image, so callers have to compare the sizes themselves, as RunCases
    // does.
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8) {
            // Compares one byte per pass, alpha included. With tolerance 1, FE against FF passes
            // and FD against FF does not.
            int a = (got[i] >> shift) & 0xFF, b = (want[i] >> shift) & 0xFF;
            if (std::abs(a - b) > tolerance) {
                // Only the first bad pixel is described; later ones just raise the count.
                if (bad++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "first at (%d, %d): got %08x want %08x",
                                  static_cast<int>(i % GLFixture::kWidth), static_cast<int>(i / GLFixture::kWidth),
                                  got[i], want[i]);
                    *first = text;
                }
                // Leaves the channel loop, so a pixel with several wrong channels counts once.
                break;
            }
        }
    return bad;
}

// Prepares the device, the font hooks and an empty font table for each test, and supplies the loop
// that compares drawn cases with their references.
class FontPixels : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // The base SetUp may have skipped the test, in which case there is no device to prepare
        // fonts for.
        if (IsSkipped())
            return;
        g_FontModule.installHooks();
        Font_Init();
    }
    void TearDown() override
    {
        // TearDown runs even after a skipped SetUp, hence the test for a device. The fonts, text
        // state and textures are released before the base class takes its turn, while the device
        // is still there.
        if (s_device != nullptr) {
            Font_Free();
            GR_Text_Shutdown();
            TextureTable_FreeAll();
        }
        GLFixture::TearDown();
    }

    void RunCases(const std::string& prelude, const std::vector<TextCase>& cases)
    {
        std::vector<std::vector<uint32_t>> want = References(prelude, cases);
        // Images and cases are matched by index, so a missing or extra image would pair every
        // later case with the wrong picture.
        ASSERT_EQ(want.size(), cases.size());
        for (size_t i = 0; i < cases.size(); ++i) {
            // Cases change the font, colour, alpha and alignment without putting them back. The
            // case after "half alpha" expects full strength, so they rely on this call for a fresh
            // start.
            RestartFrame();
            cases[i].draw();
            std::vector<uint32_t> got = Pixels();
            ASSERT_EQ(want[i].size(), got.size()) << cases[i].name;
            // Counts reference pixels that are not black. Without this check, two blank pictures
            // would match and the case would pass.
            int lit = 0;
            for (uint32_t w : want[i])
                lit += (w & 0xFFFFFFu) != 0;
            EXPECT_GT(lit, 20) << cases[i].name << ": the reference draws nothing";
            std::string first;
            EXPECT_EQ(CountDifferent(got, want[i], cases[i].tolerance, &first), 0) << cases[i].name << ": " << first;
        }
    }
};

std::string PackagePrelude()
{
    std::ostringstream p;
    // The page goes to Python as decimal words from the same PagePixels that fills the texture, so
    // both sides cut glyphs from identical texels.
    p << "PAGE = page_image(" << kPageW << ", " << kPageH << ", [";
    for (uint32_t w : PagePixels())
        p << w << ",";
    p << "])\nG = {";
    // A Python dictionary from character code to (x, y, w, h, shift, offset), the tuple order that
    // line() unpacks.
    for (const TestGlyph& g : kGlyphs)
        p << g.c << ": (" << g.x << ", " << g.y << ", " << g.w << ", " << g.h << ", " << g.shift << ", " << g.offset << "),";
    // line() repeats the pen movement in Python. It falls back to glyph 0x25AF, skips glyphs
    // without pixels and moves by shift, upwards when turned. With a ramp, each glyph covers its
    // share of the total advance: in "ABC" the advances are 6, 6 and 5, so A runs from 0 to 6/17
    // and B from 6/17 to 12/17. merge() works its weights out in 32-bit floats.
    p << "}\n"
         "RED, BLUE = (255, 0, 0), (0, 0, 255)\n"
         "def line(x, y, text, rgb, scale=(1, 1), turn=False, ramp=None):\n"
         "    width = sum(G.get(ord(c), G[0x25AF])[4] for c in text)\n"
         "    done = 0\n"
         "    for ch in text:\n"
         "        gx, gy, w, h, shift, off = G.get(ord(ch), G[0x25AF])\n"
         "        if w and h:\n"
         "            cov = glyph(PAGE, " << kEntryX << ", " << kEntryY << ", (gx, gy, w, h), scale, turn)\n"
         "            if turn:\n"
         "                put(cov, x, y - scale[0] * (off + w), rgb)\n"
         "            elif ramp:\n"
         "                l = merge(ramp[0], ramp[1], done / width)\n"
         "                r = merge(ramp[0], ramp[1], (done + shift) / width)\n"
         "                put(cov, x + off, y, l, r)\n"
         "            else:\n"
         "                put(cov, x + off * scale[0], y, rgb)\n"
         "        done += shift\n"
         "        if turn:\n"
         "            y -= shift * scale[0]\n"
         "        else:\n"
         "            x += shift * scale[0]\n"
         "def merge(a, b, t):\n"
         "    t = np.float32(t)\n"
         "    u = float(np.float32(1) - t)\n"
         "    return tuple(int(np.round(p * u + q * float(t))) for p, q in zip(a, b))\n";
    return p.str();
}

TEST_F(FontPixels, PackageFontDrawnByTheTextFamily)
{
    std::vector<uint32_t> page = PagePixels();
    // Created before the package because its index is written into the page entry.
    int texture = TextureTable_CreateFromPixels(kPageW, kPageH, page.data());
    ASSERT_GE(texture, 0);
    std::vector<uint8_t> image = FontPackage(texture);
    std::string error;
    ASSERT_TRUE(Font_Load(ByteView{image.data(), image.size()}, 8, static_cast<uint32_t>(image.size() - 8), &error))
        << error;
    // Font 0 is the package's only slot. Colours hold red in the low byte, so 0x0000FF is red.
    auto red = [] {
        GR_Text_SetFont(0);
        GR_SetColour(0x0000FF);
    };
    // The last two arguments of GR_Text_Draw are line separation and wrap width, with -1 for the
    // defaults. "AB CA" would be 6 + 6 + 3 + 5 + 6 = 26 wide, over the limit of 14, so it breaks
    // at the space and CA starts at y = 3 + 10 = 13. In the half alpha case B lands at x = 4 + 6 +
    // 1 = 11, its offset included. The gradient has red in both left corners and blue in both
    // right ones, which is why a left-to-right ramp describes it.
    std::vector<TextCase> cases = {
        {"draw_text", [&] { red(); GR_Text_Draw(4, 3, "AB C", -1, -1); }, "line(4, 3, 'AB C', RED)", 1},
        {"missing character draws the replacement glyph", [&] { red(); GR_Text_Draw(4, 3, "AZ", -1, -1); },
         "line(4, 3, 'AZ', RED)", 1},
        {"draw_text_ext wraps at the space", [&] { red(); GR_Text_Draw(4, 3, "AB CA", 10, 14); },
         "line(4, 3, 'AB', RED)\nline(4, 13, 'CA', RED)", 1},
        {"half alpha", [&] { red(); GR_SetAlpha(0.5f); GR_Text_Draw(4, 3, "AB", -1, -1); },
         "for ch, x in (('A', 4), ('B', 10)):\n"
         "    gx, gy, w, h, shift, off = G[ord(ch)]\n"
         "    put(glyph(PAGE, 2, 1, (gx, gy, w, h)), x + off, 3, RED, alpha=0.5)", 1},
        {"draw_text_transformed scale 2", [&] { red(); GR_Text_DrawTransformed(4, 20, "AB", -1, -1, 2, 2, 0); },
         "line(4, 20, 'AB', RED, scale=(2, 2))", 1},
        {"draw_text_transformed at 90 degrees", [&] { red(); GR_Text_DrawTransformed(40, 40, "ABC", -1, -1, 1, 1, 90); },
         "line(40, 40, 'ABC', RED, turn=True)", 1},
        {"draw_text_colour gradient",
         [&] { GR_Text_SetFont(0); GR_Text_DrawColour(4, 3, "ABC", -1, -1, 0x0000FF, 0xFF0000, 0xFF0000, 0x0000FF, 1.0f); },
         "line(4, 3, 'ABC', None, ramp=(RED, BLUE))", 2},
    };
    RunCases(PackagePrelude(), cases);
}

// The built-in font from its glyph rows: 6 pixels per character, the 5 x 9
// drawing one row below the line top; its half-pixel quad margin shows
// nothing around the glyphs.
TEST_F(FontPixels, BuiltInFontDrawsItsGlyphRows)
{
    // Reads the glyph rows out of the source file itself, so the reference follows any change to
    // the font. The first row set belongs to the space, hence ord(ch) - 32. Bit 4 is the leftmost
    // of the five columns: a row of 0x11 lights columns 0 and 4.
    std::string prelude =
        std::string("import re\n"
                    "ROWS = [[int(v, 16) for v in re.findall(r'0x([0-9A-F]{2})', l)] for l in "
                    "open('") + TestSourceDir() + "/src/graphics/text/debug_font_glyphs.inc') if l.startswith('{')]\n"
        "def builtin(x, y, text, rgb):\n"
        "    for k, ch in enumerate(text):\n"
        "        rows = ROWS[ord(ch) - 32]\n"
        "        cov = Image.fromarray(np.array([[255 if (r >> (4 - c)) & 1 else 0 for c in range(5)] for r in rows], "
        "dtype=np.uint8), 'L')\n"
        "        put(cov, x + 6 * k, y + 1, rgb)\n";
    // In the centred case '#' starts a new line. Each line has two characters, 12 pixels, so
    // centring on 48 starts it at 42. The second line is 11 lower, at 16. The colour 0x00FFFF is
    // yellow, red and green both full.
    std::vector<TextCase> cases = {
        {"built-in font", [] { GR_SetColour(0x00FFFF); GR_Text_Draw(3, 5, "Kinet 42!", -1, -1); },
         "builtin(3, 5, 'Kinet 42!', (255, 255, 0))", 1},
        {"built-in font, second line and centred",
         [] { GR_SetColour(0xFFFFFF); GR_Text_SetHAlign(1); GR_Text_Draw(48, 5, "gy#Ww", -1, -1); },
         "builtin(42, 5, 'gy', (255, 255, 255))\nbuiltin(42, 16, 'Ww', (255, 255, 255))", 1},
    };
    RunCases(prelude, cases);
}

// PIL renders each glyph with its own FreeType; the reference places those
// bitmaps at the font's pen positions. Tolerance: 1 per channel (llvmpipe
// matches exactly).
TEST_F(FontPixels, DejaVuMatchesPilFreeType)
{
    LoadSave_SetFolders(kDejaVuFolder, ::testing::TempDir().c_str(), kDejaVuFolder);
    int plain = Font_Add(kDejaVu, 16, false, false, 32, 127);
    ASSERT_GE(plain, 0);
    // A cache of two cells must evict on every new glyph and still draw
    // the same picture.
    int tiny = Font_Add(kDejaVu, 16, false, false, 32, 127, 2);
    ASSERT_GE(tiny, 0);
    EXPECT_EQ(Font_Get(tiny)->cache->CellCount(), 2);
    // The last two bytes are the UTF-8 form of U+00E9. That character lies above the 32 to 127
    // range given to Font_Add, yet the reference expects it to be drawn.
    const std::string text = "Wajg \xC3\xA9";
    // Must list the same characters as text, since the reference needs one advance for each.
    std::u32string chars = U"Wajg \u00E9";
    std::ostringstream advances;
    // The advances come from the font under test, so the comparison covers the glyph bitmaps and
    // their placement, not PIL's spacing. The two-cell font is held to the same advances.
    for (char32_t c : chars)
        advances << Font_Get(plain)->CharShift(c) << ",";
    // The accented letter is written as a Python escape, which keeps the generated script plain
    // ASCII.
    std::string ref = "ttf_text('" + std::string(kDejaVuFolder) + kDejaVu + "', 16, 3, 4, '" "Wajg \\u00e9" "', [" +
                      advances.str() + "], (255, 255, 255))";
    auto white = [](int font) {
        GR_Text_SetFont(font);
        GR_SetColour(0xFFFFFF);
    };
    std::vector<TextCase> cases = {
        {"DejaVu 16", [&] { white(plain); GR_Text_Draw(3, 4, text.c_str(), -1, -1); }, ref, 1},
        {"DejaVu 16 through a two-cell cache", [&] { white(tiny); GR_Text_Draw(3, 4, text.c_str(), -1, -1); }, ref, 1},
    };
    RunCases("", cases);
    // Read after RunCases, which draws through this font once. Five misses for five visible glyphs
    // show that no glyph is looked up again after its cell has been reused.
    int64_t misses = Font_Get(tiny)->cache->Misses();
    EXPECT_EQ(misses, 5);  // W, a, j, g and é once each; the space takes no cell
    LoadSave_SetFolders("", "", "");
}

TEST_F(FontPixels, WarmCacheHasNoMissesOnLaterFrames)
{
    LoadSave_SetFolders(kDejaVuFolder, ::testing::TempDir().c_str(), kDejaVuFolder);
    int font = Font_Add(kDejaVu, 12, false, false, 32, 127);
    ASSERT_GE(font, 0);
    GR_Text_SetFont(font);
    GR_Text_Draw(0, 0, "The quick brown fox", -1, -1);
    // Taken after the first draw has filled the cache. It has to be above zero, or the later
    // comparison would hold without any glyph having been cached.
    int64_t first = Font_Get(font)->cache->Misses();
    EXPECT_GT(first, 0);
    RestartFrame();
    GR_Text_Draw(0, 0, "The quick brown fox", -1, -1);
    EXPECT_EQ(Font_Get(font)->cache->Misses(), first);
    LoadSave_SetFolders("", "", "");
}

}  // namespace
