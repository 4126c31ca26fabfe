// A vector sprite drawn tiled in a running game, read back from surfaces:
// whole frames repeat in step with the drawing position over all the view
// shows, however small the repeats and however large the room.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "graphics/images/image_decode.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "run/vector_art.h"

using namespace script_lines;

namespace {

class VectorTiled : public ProgramTest {
protected:
    // Writes the vector fixture `name` to `dir`/art.qvs.
    void WriteArt(const std::string& name) { WriteVectorArt(name, dir + "/art.qvs"); }
};

// The artwork is 40 x 20 with a 20 x 20 green square at its left
// (frame 0 of the "solid_v6" fixture). Tiled from x = 50 over a 120 x 40
// room, columns start at -30, 10, 50 and 90, so the squares cover x 10..29,
// 50..69 and 90..109 on every row.
TEST_F(VectorTiled, DrawSpriteTiledRepeatsWholeFramesOverTheRoom)
{
    WriteArt("solid_v6");
    std::string body = Call("sprite_add", {"\"art.qvs\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" +
                       Call("surface_create", {"120", "40"}) + "    pop.v.v self.surf\n" +
                       Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"0"}) +
                       Do("draw_sprite_tiled", {"self.spr", "0", "50", "0"}) + Do("surface_reset_target") +
                       // The square's colour as draw_sprite gives it.
                       Call("surface_create", {"40", "20"}) + "    pop.v.v self.one\n" +
                       Do("surface_set_target", {"self.one"}) + Do("draw_clear", {"0"}) +
                       Do("draw_sprite", {"self.spr", "0", "0", "0"}) + Do("surface_reset_target") +
                       ShowCall("surface_getpixel", {"self.one", "5", "5"});
    for (const char* at : {"5 5", "15 5", "35 5", "55 5", "75 5", "95 5", "115 5", "15 25", "55 35"}) {
        std::string xy = at;
        body += ShowCall("surface_getpixel", {"self.surf", xy.substr(0, xy.find(' ')), xy.substr(xy.find(' ') + 1)});
    }
    WriteGame("header project=VectorTiled version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
              "    exit.i\nend\nroom rm_a width=120 height=40 code=RoomCode\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    const std::string green = out.substr(0, out.find('\n'));
    EXPECT_NE(green, "0");
    EXPECT_EQ(out, green + "\n0\n" + green + "\n0\n" + green + "\n0\n" + green + "\n0\n" + green + "\n" + green + "\n");
}

// ---- The lattice over everything the view shows -----------------------------

constexpr int kSurfaceWidth = 640, kSurfaceHeight = 480;

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// draw_sprite_tiled_ext of a 20 x 20 pixel sprite (origin 0; self.spr the
// "quadrants" fixture, self.over "overhang") at (x, y), scaled by (xs, ys),
// under a camera that shows `zoom` drawing units per pixel (1: the
// surface's own view).
struct LatticeCase {
    const char* name;
    const char* sprite;
    double xs, ys, x, y, zoom;
    // The pattern repeats every `window` pixels across and down.
    int window;
    // The draw's alpha; below 1 a channel may differ by 2 (the image of one
    // repeat holds its colours at 8 bits before they blend).
    double alpha = 1;
};

// The view's pixel centres lie a quarter of a repeat (or more) from the
// artwork's edges, so each pixel samples one place of one quadrant.
const LatticeCase kLatticeCases[] = {
    // 2-pixel repeats: 76,800 on the surface, 4 million over the room.
    {"TwoPixelRepeats", "self.spr", 0.1, 0.1, 0.25, 0.25, 1, 4},
    {"TwoPixelRepeatsMirrored", "self.spr", -0.1, 0.1, 0.25, 0.25, 1, 4},
    {"TwoPixelRepeatsFlipped", "self.spr", 0.1, -0.1, 0.25, 0.25, 1, 4},
    {"TwoPixelRepeatsHalfAlpha", "self.spr", 0.1, 0.1, 0.25, 0.25, 1, 4, 0.5},
    // 0.2-pixel repeats: 7.7 million on the surface.
    {"FifthOfAPixel", "self.spr", 0.01, 0.01, 0.05, 0.15, 1, 4},
    // 20-unit repeats 50 times zoomed out: 0.4 pixels each, most of them
    // outside the room.
    {"ZoomedOutCamera", "self.spr", 1, 1, 1.25, 1.25, 50, 4},
    {"TenPixelRepeats", "self.spr", 0.5, 0.5, 0.25, 0.25, 1, 20},
    // 20-pixel repeats, each drawn as a frame of its own.
    {"TwentyPixelRepeats", "self.spr", 1, 1, 0.25, 0.25, 1, 20},
    {"TwentyPixelRepeatsMirrored", "self.spr", -1, 1, 0.25, 0.25, 1, 20},
    // Artwork reaching into the repeat before, at 2 and 20 pixels.
    {"TwoPixelOverhang", "self.over", 0.1, 0.1, 0.25, 0.25, 1, 4},
    {"TwentyPixelOverhang", "self.over", 1, 1, 0.25, 0.25, 1, 20},
};

// `body` for self.rx = x0, x0 + step, ... below x1 and the same for self.ry.
std::string ForLattice(double x0, double x1, double y0, double y1, double step, const std::string& body,
                       const std::string& tag)
{
    auto below = [](const std::string& var, double last, const std::string& done) {
        return "    push.v " + var + "\n    push.d " + Num(last) + "\n    conv.d.v\n    set.v.v lt\n    bf " + done + "\n";
    };
    auto next = [&](const std::string& var) {
        return "    push.v " + var + "\n    push.d " + Num(step) + "\n    conv.d.v\n    add.v.v\n    pop.v.v " + var + "\n";
    };
    const std::string rows = "rows" + tag, cols = "cols" + tag;
    return "    push.d " + Num(y0) + "\n    conv.d.v\n    pop.v.v self.ry\n" + rows + ":\n" + below("self.ry", y1, rows + "done") +
           "    push.d " + Num(x0) + "\n    conv.d.v\n    pop.v.v self.rx\n" + cols + ":\n" + below("self.rx", x1, cols + "done") +
           body + next("self.rx") + "    b " + cols + "\n" + cols + "done:\n" + next("self.ry") + "    b " + rows + "\n" + rows +
           "done:\n";
}

// Into a new w x h surface (self.s) under the case's camera: `draw`, then
// the surface is saved as `file`.
std::string OnSurface(const LatticeCase& c, int w, int h, const std::string& draw, const std::string& file)
{
    std::string camera;
    if (c.zoom != 1)
        camera = Do("d3d_set_projection_ortho", {"0", "0", Num(w * c.zoom), Num(h * c.zoom), "0"});
    return Call("surface_create", {std::to_string(w), std::to_string(h)}) + "    pop.v.v self.s\n" +
           Do("surface_set_target", {"self.s"}) + Do("draw_clear", {"0"}) + camera + draw + Do("surface_reset_target") +
           Do("surface_save", {"self.s", "\"" + file + "\""}) + Do("surface_free", {"self.s"});
}

std::vector<uint32_t> SavedRgb(const std::string& path, int* width, int* height)
{
    const std::string bytes = ReadWholeFile(path);
    DecodedImage image;
    std::vector<uint32_t> rgb;
    if (!Image_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image))
        return rgb;
    *width = image.width;
    *height = image.height;
    for (uint32_t p : image.pixels)
        rgb.push_back(p & 0xFFFFFFu);
    return rgb;
}

// In a 4096 x 4096 room, each case draws the tiled sprite over a 640 x 480
// surface, and one frame per repeat (draw_sprite_ext on the same lattice)
// over a window of the pattern's period: every pixel of the tiled draw
// shows what the frames give the pixel at the same place in the window.
TEST_F(VectorTiled, RepeatsCoverAllTheViewShowsInAnyRoom)
{
    WriteArt("overhang");
    ASSERT_EQ(std::rename((dir + "/art.qvs").c_str(), (dir + "/over.qvs").c_str()), 0);
    WriteArt("quadrants");
    std::string body = Call("sprite_add", {"\"art.qvs\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" +
                       Call("sprite_add", {"\"over.qvs\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.over\n";
    for (size_t k = 0; k < std::size(kLatticeCases); ++k) {
        const LatticeCase& c = kLatticeCases[k];
        const std::string n = std::to_string(k);
        body += OnSurface(c, kSurfaceWidth, kSurfaceHeight,
                          Do("draw_sprite_tiled_ext", {c.sprite, "0", Num(c.x), Num(c.y), Num(c.xs), Num(c.ys), "16777215", Num(c.alpha)}),
                          "tiled" + n + ".png");
        const double step = 20 * std::abs(c.ys), reach = c.window * c.zoom + 2 * step;
        const std::string frame = Do("draw_sprite_ext", {c.sprite, "0", "self.rx", "self.ry", Num(c.xs), Num(c.ys), "0", "16777215", Num(c.alpha)});
        body += OnSurface(c, c.window, c.window, ForLattice(c.x - 2 * step, reach, c.y - 2 * step, reach, step, frame, n),
                          "frames" + n + ".png");
    }
    WriteGame("header project=VectorLattice window=640x480 version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
              "    exit.i\nend\nroom rm_a width=4096 height=4096 code=RoomCode\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    for (size_t k = 0; k < std::size(kLatticeCases); ++k) {
        const LatticeCase& c = kLatticeCases[k];
        SCOPED_TRACE(c.name);
        const std::string saved = dir + "/save/VectorLattice/";
        int w = 0, h = 0, fw = 0, fh = 0;
        const std::vector<uint32_t> got = SavedRgb(saved + "tiled" + std::to_string(k) + ".png", &w, &h);
        const std::vector<uint32_t> frames = SavedRgb(saved + "frames" + std::to_string(k) + ".png", &fw, &fh);
        ASSERT_EQ(w * h, kSurfaceWidth * kSurfaceHeight);
        ASSERT_EQ(fw * fh, c.window * c.window);
        std::set<uint32_t> shown(frames.begin(), frames.end());
        shown.erase(0);
        EXPECT_FALSE(shown.empty()) << "the frames drew nothing";
        const int slack = c.alpha < 1 ? 2 : 0;
        auto same = [&](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > slack)
                    return false;
            return true;
        };
        int wrong = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!same(got[y * w + x], frames[(y % c.window) * c.window + x % c.window]) && ++wrong <= 3)
                    first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        EXPECT_EQ(wrong, 0) << "first at" << first;
    }
}

}  // namespace
