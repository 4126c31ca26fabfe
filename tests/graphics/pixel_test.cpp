// Pixel tests: shapes drawn through the OpenGL device on llvmpipe, read
// back and compared within 1 per channel to reference images computed by
// numpy (pixel_reference.py) from the same geometry.
#include <cstdio>
#include "test_dirs.h"
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include "gl_fixture.h"
#include "graphics/display.h"


namespace {

// Draws a table of shapes on the device and compares each frame with an image computed in Python.
// A case pairs the drawing calls with Python lines describing the same geometry. BuildReferences
// turns all those lines into one script, runs it and splits the output by case; the test then
// restarts the frame, draws, reads back and passes both images to Compare. References are built
// before the first draw, so a Python error ends the test early.
struct PixelCase {
    const char* name;
    std::function<void()> draw;
    const char* reference;  // Python lines run after the reference helpers
};

// Runs every case's reference in one Python process (numpy loads once) and
// returns the images by case name; `error` holds Python's output on failure.
std::map<std::string, std::vector<uint32_t>> BuildReferences(const PixelCase* cases, size_t count, std::string* error)
{
    std::string dir = TestSourceDir() + "/tests/graphics/";
    std::string path = ::testing::TempDir() + "kinet_pixel_cases_" + std::to_string(getpid()) + ".py";
    {
        // The enclosing block closes the stream, which flushes the script to disk before Python
        // opens it.
        std::ofstream f(path);
        // The module is imported twice: the star import gives the cases bare helper names, while R
        // lets them rebind settings such as R.blend inside the module, where the helpers look them
        // up.
        f << "import sys\nsys.path.insert(0, '" << dir << "')\nfrom pixel_reference import *\nimport pixel_reference as R\n";
        for (size_t i = 0; i < count; ++i) {
            // A function per case keeps its variables local, so names like w or y do not carry
            // over into the next one.
            f << "def case_" << i << "():\n";
            // A reference may span several lines; each is indented by four blanks to sit in the
            // function body, and its own deeper indentation is kept.
            std::istringstream body(cases[i].reference);
            std::string line;
            while (std::getline(body, line))
                f << "    " << line << "\n";
        }
        // Image, blending and alpha test are reset before each case, so the order of the table
        // does not matter. The image is cleared through slices, which keeps the same array for
        // both imports. The newline after out() ends the case's line of pixels.
        f << "for i in range(" << count << "):\n"
          << "    R.img[:] = 0\n    R.img[:, :, 3] = 1\n    R.blend = ('srcalpha', 'invsrcalpha')\n    R.alpha_ref = None\n"
          << "    globals()['case_%d' % i]()\n    out()\n    sys.stdout.write('\\n')\n";
    }
    std::map<std::string, std::vector<uint32_t>> result;
    // Standard error joins the output, so a Python traceback ends up in the text reported below.
    std::string command = "/usr/bin/python3 " + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *error = "cannot run python3";
        return result;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    // Everything is read before pclose, because closing the pipe early would break off a script
    // that is still printing.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    int status = pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    // Line i belongs to case i. If the output stops early, the remaining cases get no entry and
    // the test fails when it looks them up.
    for (size_t i = 0; i < count && std::getline(lines, line); ++i) {
        std::istringstream in(line);
        std::string word;
        std::vector<uint32_t>& image = result[cases[i].name];
        while (in >> word)
            image.push_back(static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16)));
    }
    // Cut to 2000 characters to keep the failure message readable; an empty error is what the
    // caller takes for success.
    if (status != 0)
        *error = text.substr(0, 2000);
    return result;
}

// Returns an empty string when the images match. Both must have the same size, since want is
// indexed by got's length; the test asserts that first.
std::string Compare(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width)
{
    std::ostringstream report;
    int bad = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = (got[i] >> shift) & 0xFF, b = (want[i] >> shift) & 0xFF;
            // A difference of 1 passes, which leaves room for rounding in blending and
            // interpolation.
            if (std::abs(a - b) > 1) {
                // Only the first eight bad pixels are written out, with their position: index 205
                // at width 100 is (5,2). The count goes on for the total.
                if (bad < 8)
                    report << " (" << i % width << "," << i / width << ") got " << std::hex << got[i] << " want " << want[i]
                           << std::dec;
                ++bad;
                // Leaves the channel loop, so a pixel wrong in several channels counts once.
                break;
            }
        }
    }
    if (bad > 0)
        report << " ... " << bad << " pixels differ";
    return report.str();
}

// The draw and reference of a case must be changed together. Colours passed to the shape calls go
// through script() in the reference, while those for GR_Clear go to clear() without their alpha
// byte.
const PixelCase kCases[] = {
    {"clear", [] { GR_Clear(0xFF336699u); }, "clear(0x336699)"},
    {"clear_alpha", [] { GR_ClearAlpha(0x102030, 0.5f); }, "clear(0x102030, 127)"},
    {"rectangle_filled",
     [] {
         GR_SetColour(0x0000FF);
         GR_Draw_Rectangle(10, 5, 30, 20, false);
         GR_Draw_Rectangle(50, 40, 40, 30, false);  // corners given the other way round
     },
     "fill_rect(10, 5, 30, 20, script(0x0000FF))\nfill_rect(40, 30, 50, 40, script(0x0000FF))"},
    {"rectangle_outline",
     [] {
         GR_SetColour(0x00FF00);
         // Both edges belong to the outline: columns 40 to 60 and rows 5 to 20, which the Python
         // ranges write as 61 and 21.
         GR_Draw_Rectangle(40, 5, 60, 20, true);
     },
     "g = script(0x00FF00)\npixels([(x, y) for x in range(40, 61) for y in (5, 20)] + "
     "[(x, y) for x in (40, 60) for y in range(5, 21)], g)"},
    {"lines",
     [] {
         GR_SetColour(0xFFFFFF);
         GR_Draw_Line(5, 2, 30, 2);
         GR_Draw_Line(5, 10, 5, 40);
         GR_Draw_LineColour(40, 10, 60, 30, 0xFFFF00, 0xFFFF00);
         GR_Draw_Line(90, 50, 70, 50);
     },
     "w = script(0xFFFFFF)\npixels(line(5, 2, 30, 2) + line(5, 10, 5, 40) + line(90, 50, 70, 50), w)\n"
     "pixels(line(40, 10, 60, 30), script(0xFFFF00))"},
    {"circle_filled",
     [] {
         GR_SetColour(0x00FFFF);
         // Centre 30 and radius 20 give the reference's box from 10 to 50 on both axes.
         GR_Draw_Circle(30, 30, 20, false);
     },
     "y = script(0x00FFFF)\nellipse(10, 10, 50, 50, y, y)"},
    {"circle_gradient_precision_8",
     [] {
         GR_SetCirclePrecision(8);
         GR_Draw_CircleColour(47, 31, 25, 0xFFFFFF, 0x000080, false);
         // The precision outlives the draw call, so it is set back to 24; the roundrect case below
         // builds its reference from a ring of 24 points.
         GR_SetCirclePrecision(24);
     },
     "ellipse(22, 6, 72, 56, script(0xFFFFFF), script(0x000080), n=8)"},
    {"ellipse",
     [] {
         GR_SetColour(0xFF00FF);
         GR_Draw_Ellipse(5, 10, 85, 50, false);
     },
     "ellipse(5, 10, 85, 50, script(0xFF00FF), script(0xFF00FF))"},
    {"triangle",
     [] {
         // Fractional corners put the edges between pixel centres, so this checks coverage as well
         // as the colour blend across the triangle.
         GR_Draw_TriangleColour(10.3f, 5.7f, 80.2f, 20.1f, 30.6f, 60.4f, 0x0000FF, 0x00FF00, 0xFF0000, false);
     },
     "tri([(10.3, 5.7), (80.2, 20.1), (30.6, 60.4)], [script(0x0000FF), script(0x00FF00), script(0xFF0000)])"},
    {"roundrect",
     [] {
         GR_SetColour(0xFFFFFF);
         // The reference box runs from 11 to 71.01 across. Its middle is 41.005 and the arc
         // centres lie 30.005 - 10 = 20.005 to either side, at 21 and 61.01. Each quarter takes 7
         // ring points, sharing its end index with the next.
         GR_Draw_RoundRect(10, 10, 70, 50, 20, 16, false);
     },
     // The fan around the centre over the four quarter arcs (n = 24).
     "X1, Y1, X2, Y2 = (np.float32(v) for v in (11, 11, 71.01, 51.01))\n"
     "cx, cy = (X1 + X2) * np.float32(0.5), (Y1 + Y2) * np.float32(0.5)\n"
     "W, Hh = abs(X2 - X1), abs(Y2 - Y1)\nw, h = np.float32(20), np.float32(16)\n"
     "hx, hy = W * np.float32(0.5) - w * np.float32(0.5), Hh * np.float32(0.5) - h * np.float32(0.5)\n"
     "c, s = ring(24)\npts = []\n"
     "for q, (kx, ky) in enumerate([(cx + hx, cy + hy), (cx - hx, cy + hy), (cx - hx, cy - hy), (cx + hx, cy - hy)]):\n"
     "    for i in range(q * 6, q * 6 + 7):\n"
     "        pts.append((c[i] * w * np.float32(0.5) + kx, s[i] * h * np.float32(0.5) + ky))\n"
     "pts.append(pts[0])\nwh = script(0xFFFFFF)\n"
     "for a, b in zip(pts, pts[1:]):\n    tri([(cx, cy), a, b], [wh, wh, wh])"},
    {"healthbar",
     [] { GR_Draw_Healthbar(10, 10, 60, 20, 50, 0x404040, 0x0000FF, 0x00FF00, 0xFF0000, 0, true, false); },
     "fill_rect(10, 10, 60, 20, script(0x404040))\nfill_rect(10, 10, 35, 20, script(0x00FF00))"},
    {"primitive_point_and_line_lists",
     [] {
         GR_Primitive_Begin(1, -1);
         GR_Primitive_VertexColour(3.5f, 3.5f, 0x0000FF, 1);
         GR_Primitive_VertexColour(7.5f, 9.5f, 0x00FF00, 1);
         GR_Primitive_End();
         // Vertices pair up in a line list, so these four make two separate lines and nothing
         // joins (60, 30) to (70, 5).
         GR_Primitive_Begin(2, -1);
         GR_Primitive_VertexColour(20.5f, 30.5f, 0xFFFFFF, 1);
         GR_Primitive_VertexColour(60.5f, 30.5f, 0xFFFFFF, 1);
         GR_Primitive_VertexColour(70.5f, 5.5f, 0xFFFFFF, 1);
         GR_Primitive_VertexColour(70.5f, 25.5f, 0xFFFFFF, 1);
         GR_Primitive_End();
     },
     // Vertices at pixel centres: the line covers the start pixel, not the end one.
     "pixels([(3, 3)], script(0x0000FF))\npixels([(7, 9)], script(0x00FF00))\n"
     "pixels([(x, 30) for x in range(20, 60)] + [(70, y) for y in range(5, 25)], script(0xFFFFFF))"},
    {"blend_normal_half",
     [] {
         GR_Clear(0xFF404040u);
         GR_SetColour(0x2080FF);
         // Half of 255 is 127.5, and the reference uses 127: the fraction is dropped.
         GR_SetAlpha(0.5f);
         GR_Draw_Rectangle(10, 10, 60, 40, false);
     },
     "clear(0x404040)\nfill_rect(10, 10, 60, 40, script(0x2080FF, 127))"},
    {"blend_add",
     [] {
         GR_Clear(0xFF404040u);
         // Source times alpha is added to the target. With alpha 191 the 0xFF channel adds 191 to
         // 64 and reaches 255 exactly.
         GR_State_SetBlendMode(1);
         GR_SetColour(0x80C0FF);
         GR_SetAlpha(0.75f);
         GR_Draw_Rectangle(10, 10, 60, 40, false);
     },
     "clear(0x404040)\nR.blend = ('srcalpha', 'one')\nfill_rect(10, 10, 60, 40, script(0x80C0FF, 191))"},
    {"blend_max",
     [] {
         GR_Clear(0xFF604020u);
         // The green channel shows the sum: 112 x 0.6 is 67.2, plus 64 x (1 - 112/255) or 35.9,
         // about 103.
         GR_State_SetBlendMode(2);
         GR_SetColour(0x3070B0);
         GR_SetAlpha(0.6f);
         GR_Draw_Rectangle(10, 10, 60, 40, false);
     },
     "clear(0x604020)\nR.blend = ('srcalpha', 'invsrccolour')\nfill_rect(10, 10, 60, 40, script(0x3070B0, 153))"},
    {"blend_subtract",
     [] {
         GR_Clear(0xFFC0A080u);
         // The source only darkens: green 160 x (1 - 96/255) comes to about 100.
         GR_State_SetBlendMode(3);
         GR_SetColour(0x406080);
         GR_Draw_Rectangle(10, 10, 60, 40, false);
     },
     "clear(0xC0A080)\nR.blend = ('zero', 'invsrccolour')\nfill_rect(10, 10, 60, 40, script(0x406080))"},
    {"blend_ext_multiply",
     [] {
         GR_Clear(0xFF8040C0u);
         // Target times source: green is 0xFF in the source, so the target's 0x40 stays as it is.
         GR_State_SetBlendModeExt(BLEND_DESTCOLOR, BLEND_ZERO);
         GR_SetColour(0x80FF40);
         GR_Draw_Rectangle(10, 10, 60, 40, false);
     },
     "clear(0x8040C0)\nR.blend = ('destcolour', 'zero')\nfill_rect(10, 10, 60, 40, script(0x80FF40))"},
    {"alpha_test",
     [] {
         GR_State_SetAlphaTest(true);
         GR_State_SetAlphaRef(128);
         GR_SetColour(0xFFFFFF);
         // Alpha 0.4 becomes 102, below the reference of 128, so this rectangle must not appear;
         // 0.8 becomes 204 and passes.
         GR_SetAlpha(0.4f);
         GR_Draw_Rectangle(5, 5, 40, 30, false);
         GR_SetAlpha(0.8f);
         GR_Draw_Rectangle(50, 5, 85, 30, false);
         GR_SetAlpha(128.0f / 255.0f);  // equal to the reference: refused by "greater"
         GR_Draw_Rectangle(5, 40, 40, 60, false);
     },
     "R.alpha_ref = ('greater', 128)\nfill_rect(5, 5, 40, 30, script(0xFFFFFF, 102))\n"
     "fill_rect(50, 5, 85, 30, script(0xFFFFFF, 204))\nfill_rect(5, 40, 40, 60, script(0xFFFFFF, 128))"},
    {"primitive_triangle_strip",
     [] {
         // The strip's four vertices make two triangles. They lie on pixel corners, so the fill
         // ends at column 49 and row 39.
         GR_Primitive_Begin(5, -1);
         GR_Primitive_VertexColour(10, 10, 0xFF8000, 1);
         GR_Primitive_VertexColour(50, 10, 0xFF8000, 1);
         GR_Primitive_VertexColour(10, 40, 0xFF8000, 1);
         GR_Primitive_VertexColour(50, 40, 0xFF8000, 1);
         GR_Primitive_End();
     },
     "fill_rect(10, 10, 49, 39, script(0xFF8000))"},
};

using PixelTest = GLFixture;

TEST_F(PixelTest, ShapesMatchReferenceImages)
{
    std::string error;
    const auto references = BuildReferences(kCases, std::size(kCases), &error);
    ASSERT_EQ(error, "");
    for (const PixelCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Comes before each draw, so that a case does not start on the previous one's picture.
        RestartFrame();
        c.draw();
        std::vector<uint32_t> got = Pixels();
        auto found = references.find(c.name);
        ASSERT_TRUE(found != references.end());
        // Compare relies on equal sizes, so a mismatch stops the test here; a wrong picture only
        // fails its own case and the loop goes on.
        ASSERT_EQ(found->second.size(), got.size());
        EXPECT_EQ(Compare(got, found->second, kWidth), "");
    }
}

}  // namespace
