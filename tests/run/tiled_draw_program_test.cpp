// Tiled draws in a running game, read back from saved screens: under a camera
// a script set, every pixel that shows the drawing plane shows the repeated
// image, whatever the zoom, the tilt and the repeat size (a green rectangle
// of +-200,000 on the same plane, drawn in the frame before, shows which
// pixels those are); and a pattern of distinct texels comes out exactly as
// one quad per repeat draws it, at 1:1 and zoomed in and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/images/image_decode.h"
#include "graphics/images/image_write.h"
#include "graphics/shader_hlsl.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "run/sprite_game_util.h"

using namespace script_lines;

namespace {

constexpr int kWidth = 160, kHeight = 120;
const char* const kWhite = "16777215";
const char* const kProject = "TiledDraw";

enum class Item {
    SpriteTiled,         // draw_sprite_tiled of a package sprite
    SpriteTiledExt,      // draw_sprite_tiled_ext at twice the size
    BackgroundTiled,     // draw_background_tiled of a package background
    BackgroundTiledExt,  // draw_background_tiled_ext at twice the size
    MadeBackground,      // draw_background_tiled of a background made from a surface
    SurfaceTiled,        // draw_surface_tiled
    SurfaceTiledExt,     // draw_surface_tiled_ext at twice the size
    RoomBackground,      // a room background tiled both ways
    LayerBackground,     // a background layer tiled both ways
    SurfaceMirrored,     // draw_surface_tiled_ext at minus twice the size
    AddedBackground,     // draw_background_tiled_ext of a background_add image at the game's scale
};

const char* const kItemNames[] = {"SpriteTiled",    "SpriteTiledExt", "BackgroundTiled",
                                  "BackgroundTiledExt", "MadeBackground", "SurfaceTiled",
                                  "SurfaceTiledExt", "RoomBackground", "LayerBackground", "SurfaceMirrored",
                                  "AddedBackground"};

bool DrawnByRoom(Item item) { return item == Item::RoomBackground || item == Item::LayerBackground; }
int Scale(Item item)
{
    return item == Item::SpriteTiledExt || item == Item::BackgroundTiledExt || item == Item::SurfaceTiledExt ||
                   item == Item::SurfaceMirrored
               ? 2
               : 1;
}
// Layers need a major-2 package, where the background built-ins draw sprites.
int Major(Item item) { return item == Item::LayerBackground || item == Item::SpriteTiled || item == Item::SpriteTiledExt ? 2 : 1; }

// The item's draw call at (x, y) (nothing for what the room draws itself);
// `scale` is the added background's.
std::string ItemDraw(Item item, const std::string& x, const std::string& y, const std::string& scale)
{
    switch (item) {
    case Item::SpriteTiled: return Do("draw_sprite_tiled", {"0", "0", x, y});
    case Item::SpriteTiledExt: return Do("draw_sprite_tiled_ext", {"0", "0", x, y, "2", "2", kWhite, "1"});
    case Item::BackgroundTiled: return Do("draw_background_tiled", {"0", x, y});
    case Item::BackgroundTiledExt: return Do("draw_background_tiled_ext", {"0", x, y, "2", "2", kWhite, "1"});
    case Item::MadeBackground: return Do("draw_background_tiled", {"self.made", x, y});
    case Item::SurfaceTiled: return Do("draw_surface_tiled", {"self.src", x, y});
    case Item::SurfaceTiledExt: return Do("draw_surface_tiled_ext", {"self.src", x, y, "2", "2", kWhite, "1"});
    case Item::SurfaceMirrored: return Do("draw_surface_tiled_ext", {"self.src", x, y, "-2", "-2", kWhite, "1"});
    case Item::AddedBackground: return Do("draw_background_tiled_ext", {"self.added", x, y, scale, scale, kWhite, "1"});
    case Item::RoomBackground:
    case Item::LayerBackground: break;
    }
    return "";
}

// One quad of the image at (x, y), as the tiled draw places each repeat (a
// mirrored one reaching left and up from there, into the cell before).
std::string OneRepeat(Item item, const std::string& x, const std::string& y, const std::string& scale)
{
    switch (item) {
    case Item::SpriteTiled:
    case Item::LayerBackground: return Do("draw_sprite", {"0", "0", x, y});
    case Item::SpriteTiledExt: return Do("draw_sprite_ext", {"0", "0", x, y, "2", "2", "0", kWhite, "1"});
    case Item::BackgroundTiled:
    case Item::RoomBackground: return Do("draw_background", {"0", x, y});
    case Item::BackgroundTiledExt: return Do("draw_background_ext", {"0", x, y, "2", "2", "0", kWhite, "1"});
    case Item::MadeBackground: return Do("draw_background", {"self.made", x, y});
    case Item::SurfaceTiled: return Do("draw_surface", {"self.src", x, y});
    case Item::SurfaceTiledExt: return Do("draw_surface_ext", {"self.src", x, y, "2", "2", "0", kWhite, "1"});
    case Item::SurfaceMirrored: return Do("draw_surface_ext", {"self.src", x, y, "-2", "-2", "0", kWhite, "1"});
    case Item::AddedBackground: return Do("draw_background_ext", {"self.added", x, y, scale, scale, "0", kWhite, "1"});
    }
    return "";
}

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Code that runs `body` only while self.f equals n.
std::string When(int n, const std::string& body)
{
    static int label = 0;
    const std::string skip = "skip" + std::to_string(++label);
    return "    push.v self.f\n    push.i " + std::to_string(n) + "\n    conv.i.v\n    set.v.v eq\n    bf " + skip + "\n" +
           body + skip + ":\n";
}

// A camera of the test: the lines that set it, whether it draws into a
// 333 x 217 surface (self.target) instead of the screen, and what its
// reference frame draws over the room's own drawing.
struct Camera {
    std::string name, lines;
    bool onSurface = false;
    std::string reference;
};

// Frames of a game that shows, for each camera in turn, the reference
// (frame 1 + 2c) and the item (frame 2 + 2c, drawn `draws` times over),
// saving each as a PNG. `image` (lines of the first frame's draw begin
// event) makes self.src, self.made and self.added for the items that draw
// them; `setup` runs in the create event; `scale` is the added background's;
// `before` and `after` run round the item's draws.
struct FramesGame {
    Item item;
    std::vector<Camera> cameras;
    std::string image, setup, scale = "1", before, after;
    int draws = 1;

    std::string Source() const
    {
        std::string create = "    push.i 0\n    pop.v.i self.f\n" + Call("surface_create", {"333", "217"}) +
                             "    pop.v.v self.target\n" + setup;
        if (item == Item::LayerBackground)
            create += Call("layer_create", {"0"}) + "    pop.v.v self.new_layer\n" +
                      Call("layer_background_create", {"self.new_layer", "0"}) + "    pop.v.v self.back\n" +
                      Do("layer_background_htiled", {"self.back", "1"}) + Do("layer_background_vtiled", {"self.back", "1"}) +
                      Do("layer_x", {"self.new_layer", "3"}) + Do("layer_y", {"self.new_layer", "5"});
        std::string begin = When(0, image), end, gui;
        for (size_t c = 0; c < cameras.size(); ++c) {
            const Camera& cam = cameras[c];
            const int ref = 1 + 2 * static_cast<int>(c), shown = ref + 1;
            const std::string into = cam.onSurface ? Do("surface_set_target", {"self.target"}) + Do("draw_clear", {"0"}) : "";
            const std::string back = cam.onSurface ? Do("surface_reset_target") : "";
            begin += When(ref, into + cam.lines + (cam.onSurface ? cam.reference : "") + back);
            std::string draw = before;
            for (int d = 0; d < draws; ++d)
                draw += ItemDraw(item, "3", "5", scale);
            draw += after;
            begin += When(shown, into + cam.lines + draw + back);
            if (!cam.onSurface)
                end += When(ref, cam.reference);
            auto save = [&](const std::string& file) {
                return cam.onSurface ? Do("surface_save", {"self.target", "\"" + file + "\""})
                                     : Do("screen_save", {"\"" + file + "\""});
            };
            gui += When(ref, save("r" + std::to_string(c) + ".png")) + When(shown, save("i" + std::to_string(c) + ".png"));
        }
        gui += "    push.v self.f\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.f\n" +
               When(static_cast<int>(2 * cameras.size() + 1), Do("game_end"));
        const std::string w = std::to_string(kWidth), h = std::to_string(kHeight);
        std::string s = "header project=" + std::string(kProject) + " window=" + w + "x" + h +
                        " version=15 major=" + std::to_string(Major(item)) + "\ncode Create\n" + create +
                        "    exit.i\nend\ncode Begin\n" + begin + "    exit.i\nend\ncode End\n" + end +
                        "    exit.i\nend\ncode Gui\n" + gui +
                        "    exit.i\nend\nobject obj_painter\nevent obj_painter create 0 Create\n"
                        "event obj_painter draw 72 Begin\nevent obj_painter draw 73 End\nevent obj_painter draw 75 Gui\n"
                        "room rm_start width=" + w + " height=" + h + " colour=0 speed=1000\ninstance rm_start obj_painter 0 0\n"
                        "background bg_box\n";
        if (item == Item::RoomBackground)
            s += "roombackground rm_start bg_box htiled=1 vtiled=1 x=3 y=5\n";
        return s;
    }
};

class TiledDrawTest : public SpritePackageTest {
protected:
    // The reference and the item frame of camera k as 0xRRGGBB words.
    struct Shots {
        std::vector<uint32_t> ref, got;
        int width = 0, height = 0;
        uint32_t Ref(int x, int y) const { return ref[y * width + x]; }
    };
    ::testing::AssertionResult Load(size_t k, Shots* s)
    {
        int w = 0, h = 0;
        if (!Saved("r" + std::to_string(k) + ".png", &s->ref, &s->width, &s->height) ||
            !Saved("i" + std::to_string(k) + ".png", &s->got, &w, &h) || w != s->width || h != s->height)
            return ::testing::AssertionFailure() << "frame " << k << " was not saved";
        return ::testing::AssertionSuccess();
    }
    // Pixels whose item colour is not `want`(x, y) (skipped where it gives
    // -1), or differs from it by more than `tolerance` in a channel, with
    // the first few places in `first`.
    template <typename Want>
    static int Wrong(const Shots& s, Want want, std::string* first, int tolerance = 0)
    {
        int wrong = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const int64_t w = want(x, y);
                if (w < 0)
                    continue;
                const uint32_t got = s.got[y * s.width + x];
                int off = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((w >> shift) & 0xFF);
                    off = std::max(off, std::abs(a - b));
                }
                if (off > tolerance && ++wrong <= 3)
                    *first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        return wrong;
    }

    // The page PNG: `texels` (0xAABBGGRR words, side x side) at its top
    // left, the rest `around`.
    static std::vector<uint8_t> Page(const std::vector<uint32_t>& texels, int side, uint32_t around)
    {
        std::vector<uint32_t> page(32 * 32, around);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                page[y * 32 + x] = texels[y * side + x];
        std::vector<uint8_t> png;
        Image_EncodePNG(page.data(), 32, 32, &png);
        return png;
    }

    // Lines of the first frame that make the item's image one colour
    // (0x336699 as the game writes colours, drawn as 0x996633) in `side`
    // pixels: self.src, and self.made or self.added where the item draws
    // them (the file of the latter written here).
    std::string SolidImage(Item item, int side)
    {
        const std::string n = std::to_string(side);
        std::string lines = Call("surface_create", {n, n}) + "    pop.v.v self.src\n" + Do("surface_set_target", {"self.src"}) +
                            Do("draw_clear", {"3368601"}) + Do("surface_reset_target");
        if (item == Item::MadeBackground)
            lines += Call("background_create_from_surface", {"self.src", "0", "0", n, n, "0", "0"}) + "    pop.v.v self.made\n";
        if (item == Item::AddedBackground) {
            WriteSolidPng("tile.png", side, 0xFF336699u);
            lines += Store("self.added", "background_add", {"\"tile.png\"", "0", "0"});
        }
        return lines;
    }

private:
    bool Saved(const std::string& file, std::vector<uint32_t>* rgb, int* width, int* height)
    {
        const std::string bytes = ReadWholeFile(dir + "/save/" + kProject + "/" + file);
        DecodedImage image;
        if (!Image_DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &image))
            return false;
        *width = image.width;
        *height = image.height;
        for (uint32_t p : image.pixels)
            rgb->push_back(p & 0xFFFFFFu);
        return true;
    }
};

// ---- Coverage -------------------------------------------------------------------

// The image, one colour (0x336699 as the game writes colours) in repeats of
// `side` pixels; the cameras zoom out by what `repeat` (side times the
// item's scale) needs for millions of repeats on the 160 x 120 screen.
std::vector<Camera> CoverCameras(int repeat)
{
    auto ortho = [](double w, double h) { return Do("d3d_set_projection_ortho", {"0", "0", Num(w), Num(h), "0"}); };
    const double r = repeat;
    return {
        // About 8 million repeats on the screen.
        {"ZoomOut20", ortho(20 * kWidth * r, 20 * kHeight * r), false, ""},
        // About 2 million.
        {"ZoomOut10", ortho(10 * kWidth * r, 10 * kHeight * r), false, ""},
        // Straight down from 8,000 away: the screen shows 12,000 x 9,000.
        {"TopDown", Do("d3d_set_projection_ext", {"0", "0", "-8000", "0", "0", "0", "0", "-1", "0", "60",
                                                  Num(double(kWidth) / kHeight), "1", "32000"}), false, ""},
        // Towards the horizon, the plane shown up to the far clipping plane
        // 32,000 away: repeats shrink to far below a pixel.
        {"Horizon", Do("d3d_set_projection_ext", {"120", "-100", "-100", "120", "-300", "0", "0", "0", "-1", "60",
                                                  Num(double(kWidth) / kHeight), "1", "32000"}), false, ""},
        // A gentler tilt, repeats from large to small.
        {"Tilted", Do("d3d_set_projection_ext", {"83.3", "411.7", "-297.1", "81.9", "-203.3", "0", "0", "0", "-1", "60",
                                                 Num(double(kWidth) / kHeight), "1", "32000"}), false, ""},
        // Into a 333 x 217 surface, 20 times zoomed out.
        {"SurfaceTarget", ortho(20 * 333 * r, 20 * 217 * r), true, ""},
    };
}

struct CoverCase {
    Item item;
    int side;
    const char* scale = "1";  // the added background's
};

class TiledCover : public TiledDrawTest, public ::testing::WithParamInterface<CoverCase> {
protected:
    // Shows the item in repeats of one colour (0x336699 as the game writes
    // colours) under each camera, `draws` times over in its frame, the run
    // being given `seconds`; the reference is a green rectangle from -reach
    // to reach. Pixels where it shows the plane must show the image's
    // colour, and the others stay black. Pixels on the reference's own edge
    // (next to a pixel of the other kind) are left out: whether the far
    // clipping plane takes them depends on how each shape is clipped.
    void ExpectCover(const std::vector<Camera>& cameras, const std::string& reach, int draws = 1, int seconds = 60)
    {
        const CoverCase& c = GetParam();
        FramesGame game;
        game.item = c.item;
        game.draws = draws;
        game.scale = c.scale;
        const std::string green = Do("draw_set_colour", {"65280"}) +
                                  Do("draw_rectangle", {"-" + reach, "-" + reach, reach, reach, "0"});
        for (Camera cam : cameras)
            if (!cam.onSurface || !DrawnByRoom(c.item)) {
                cam.reference = green;
                game.cameras.push_back(cam);
            }
        game.image = SolidImage(c.item, c.side);
        WriteSpriteGame(game.Source(), SpriteSpec_Square(static_cast<int16_t>(c.side)));
        ASSERT_EQ(RunHeadless("", "", seconds), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
        for (size_t k = 0; k < game.cameras.size(); ++k) {
            SCOPED_TRACE(game.cameras[k].name);
            Shots shots;
            ASSERT_TRUE(Load(k, &shots));
            const int w = shots.width, h = shots.height;
            auto green = [&](int x, int y) { return shots.Ref(x, y) == 0x00FF00u; };
            int plane = 0;
            auto want = [&](int x, int y) -> int64_t {
                plane += green(x, y);
                for (int d = 0; d < 4; ++d) {
                    const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && green(nx, ny) != green(x, y))
                        return -1;
                }
                return green(x, y) ? 0x996633 : 0;
            };
            std::string first;
            EXPECT_EQ(Wrong(shots, want, &first), 0) << "first at" << first;
            EXPECT_GT(plane, w * h / 4);
        }
    }
};

TEST_P(TiledCover, EveryPixelShowingThePlaneShowsTheImage)
{
    ExpectCover(CoverCameras(GetParam().side * Scale(GetParam().item)), "200000");
}

std::vector<CoverCase> CoverCases()
{
    std::vector<CoverCase> cases;
    for (int i = 0; i <= static_cast<int>(Item::LayerBackground); ++i)
        for (int side : {1, 4, 8})
            cases.push_back({static_cast<Item>(i), side});
    return cases;
}

std::string CoverCaseName(const ::testing::TestParamInfo<CoverCase>& info)
{
    return std::string(kItemNames[static_cast<int>(info.param.item)]) + "Of" + std::to_string(info.param.side);
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledCover, ::testing::ValuesIn(CoverCases()), CoverCaseName);

// A perspective camera 3,000 away from the plane and 400 above it looking
// at (500, 0), turned about the vertical by its eye's x or rolled about its
// line of sight, shows the plane out to the far clipping plane a million
// (or 100,000) away: the repeats the view shows count in billions, and the
// plane reaches past every edge of the screen and round behind the eye.
std::vector<Camera> TurnedCameras()
{
    auto camera = [](const char* name, const char* eyeX, const char* upX, const char* upZ, const char* far) {
        return Camera{name,
                      Do("d3d_set_projection_ext",
                         {eyeX, "3000", "-400", "500", "0", "0", upX, "0", upZ, "75", "1.3333", "1", far}),
                      false, ""};
    };
    return {camera("Yaw450", "450", "0", "-1", "1000000"),   camera("Yaw300", "300", "0", "-1", "1000000"),
            camera("Yaw0", "0", "0", "-1", "1000000"),       camera("YawMinus200", "-200", "0", "-1", "1000000"),
            camera("Yaw450Far1e5", "450", "0", "-1", "100000"), camera("Rolled", "300", "0.5", "-0.866", "1000000")};
}

class TiledTurned : public TiledCover {};

// Each camera's frame draws the item eight times over, each draw costing
// what the few pixels of the screen cost (milliseconds), not the repeats
// (a draw bounded only by its block budget takes seconds): the game ends
// far within its 30 seconds.
TEST_P(TiledTurned, EveryPixelShowingThePlaneShowsTheImage) { ExpectCover(TurnedCameras(), "2000000", 8, 30); }

const CoverCase kTurnedCases[] = {{Item::SpriteTiled, 8}, {Item::BackgroundTiled, 32}, {Item::SurfaceTiled, 8},
                                  {Item::LayerBackground, 8}};

INSTANTIATE_TEST_SUITE_P(Cases, TiledTurned, ::testing::ValuesIn(kTurnedCases), CoverCaseName);

// Perspective cameras towards the horizon, 20 or 150 below the plane
// (looking up at it) or 20 above it, turned about the vertical to headings
// (degrees) where the line between repeats drawn one quad each and a block
// of small ones crosses pixel centres.
std::vector<Camera> HorizonHeadings()
{
    const struct {
        int height, heading;
    } views[] = {{20, 157}, {20, 234}, {20, 245}, {20, 289}, {20, 311}, {150, 300}, {-20, 234}, {-20, 311}};
    std::vector<Camera> cameras;
    for (const auto& v : views) {
        const double a = v.heading * 3.14159265358979 / 180;
        cameras.push_back({(v.height > 0 ? "Below" : "Above") + std::to_string(std::abs(v.height)) + "Heading" +
                               std::to_string(v.heading),
                           Do("d3d_set_projection_ext",
                              {"100", "80", Num(v.height), Num(100 + 1000 * std::cos(a)), Num(80 + 1000 * std::sin(a)), "0", "0",
                               "0", v.height > 0 ? "1" : "-1", "60", Num(double(kWidth) / kHeight), "1", "32000"}),
                           false, ""});
    }
    return cameras;
}

// Repeats of a background_add image at a fractional scale step by whole
// pixels and reach a fraction of a pixel into the next cell: where such
// repeats drawn one quad each meet a block of small ones, every pixel of
// the line between them is covered.
class TiledFractional : public TiledCover {};

TEST_P(TiledFractional, EveryPixelShowingThePlaneShowsTheImage) { ExpectCover(HorizonHeadings(), "200000"); }

const CoverCase kFractionalCases[] = {{Item::AddedBackground, 16, "1.3"}, {Item::AddedBackground, 16, "2.5"},
                                      {Item::AddedBackground, 16, "3.7"}, {Item::AddedBackground, 7, "1.3"},
                                      {Item::AddedBackground, 7, "2.5"},  {Item::AddedBackground, 7, "3.7"}};

INSTANTIATE_TEST_SUITE_P(Cases, TiledFractional, ::testing::ValuesIn(kFractionalCases),
                         [](const ::testing::TestParamInfo<CoverCase>& info) {
                             std::string scale = info.param.scale;
                             std::replace(scale.begin(), scale.end(), '.', '_');
                             return std::to_string(info.param.side) + "AtScale" + scale;
                         });

// ---- Texels ---------------------------------------------------------------------

// A 4 x 4 pattern of 16 distinct colours (0xAABBGGRR words).
std::vector<uint32_t> Pattern()
{
    std::vector<uint32_t> texels;
    for (uint32_t k = 0; k < 16; ++k)
        texels.push_back(0xFF000000u | (k * 0x0F) << 16 | ((15 - k) * 0x11) << 8 | ((k * 7) % 16) * 0x10);
    return texels;
}

struct PatternCase {
    std::string name;
    Item item;
    bool trimmed;  // the sprite's 4 x 4 stored at (1, 1) of a 6 x 6 frame
    bool linear = false;  // texture_set_interpolation(1)
    bool shader = false;  // drawn under the game's pass-through shader
    const char* scale = "1";  // the added background's
};

class TiledTexels : public TiledDrawTest, public ::testing::WithParamInterface<PatternCase> {};

// One quad per repeat from a script loop over the lattice through (3, 5),
// `step` apart, from beyond the screen's left and top to beyond the right
// and bottom of a view three times zoomed out; `tag` keeps its labels apart.
std::string OneQuadPerRepeat(Item item, double step, const std::string& tag, const std::string& scale = "1")
{
    const int firstX = 3 - 2 * step, firstY = 5 - 2 * step, lastX = kWidth * 3 + step, lastY = kHeight * 3 + step;
    auto below = [](const std::string& var, int last, const std::string& done) {
        return "    push.v " + var + "\n    push.d " + Num(last) + "\n    conv.d.v\n    set.v.v lt\n    bf " + done + "\n";
    };
    auto next = [&](const std::string& var) {
        return "    push.v " + var + "\n    push.d " + Num(step) + "\n    conv.d.v\n    add.v.v\n    pop.v.v " + var + "\n";
    };
    const std::string rows = "rows" + tag, cols = "cols" + tag;
    return Do("draw_clear", {"0"}) + "    push.d " + Num(firstY) + "\n    conv.d.v\n    pop.v.v self.ry\n" + rows + ":\n" +
           below("self.ry", lastY, rows + "done") + "    push.d " + Num(firstX) + "\n    conv.d.v\n    pop.v.v self.rx\n" +
           cols + ":\n" + below("self.rx", lastX, cols + "done") + OneRepeat(item, "self.rx", "self.ry", scale) + next("self.rx") +
           "    b " + cols + "\n" + cols + "done:\n" + next("self.ry") + "    b " + rows + "\n" + rows + "done:\n";
}

// Each camera shows the plane 1:1, zoomed in twice and zoomed out three
// times (in none of them does a pixel centre fall on a texel's edge); the
// reference frame draws one quad per repeat, the item frame the tiled draw.
// With linear filtering a pixel blends the texels round the point it
// samples, those round the repeat's image on its texture page (white here)
// at a repeat's edge, so a view 1.5 times zoomed out shows repeats of 2.7
// to 4 pixels that sample between texels (no pixel centre on a repeat's
// edge there either); the blend may round apart by a step.
TEST_P(TiledTexels, PatternEqualsOneQuadPerRepeat)
{
    const PatternCase& c = GetParam();
    const int step = c.item == Item::AddedBackground ? static_cast<int>(4 * std::stod(c.scale)) : (c.trimmed ? 6 : 4) * Scale(c.item);
    struct View {
        const char* name;
        double zoom;  // drawing units per pixel
    };
    std::vector<View> views = {{"OneToOne", 1}, {"ZoomIn2", 0.5}, {"ZoomOut3", 3}};
    if (c.linear)
        views.push_back({"ZoomOut1_5", 1.5});
    FramesGame game;
    game.item = c.item;
    game.scale = c.scale;
    if (c.linear)
        game.setup = Do("texture_set_interpolation", {"1"});
    const std::string set = c.shader ? Do("shader_set", {"0"}) : "", reset = c.shader ? Do("shader_reset") : "";
    game.before = set;
    game.after = reset;
    for (const View& v : views) {
        const std::string lines =
            v.zoom == 1 ? "" : Do("d3d_set_projection_ortho", {"0", "0", Num(kWidth * v.zoom), Num(kHeight * v.zoom), "0"});
        game.cameras.push_back({v.name, lines, false, set + OneQuadPerRepeat(c.item, step, v.name, c.scale) + reset});
    }
    // self.src holds the pattern as the page image draws it (a major-1
    // package draws it as a background).
    const std::string once = Major(c.item) == 1 ? Do("draw_background", {"0", "0", "0"}) : Do("draw_sprite", {"0", "0", "0", "0"});
    game.image = Call("surface_create", {"4", "4"}) + "    pop.v.v self.src\n" + Do("surface_set_target", {"self.src"}) +
                 Do("draw_clear_alpha", {"0", "0"}) + once + Do("surface_reset_target");
    if (c.item == Item::MadeBackground)
        game.image += Call("background_create_from_surface", {"self.src", "0", "0", "4", "4", "0", "0"}) +
                      "    pop.v.v self.made\n";
    if (c.item == Item::AddedBackground) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(Pattern().data(), 4, 4, &png));
        std::ofstream(dir + "/pattern.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        game.image += Store("self.added", "background_add", {"\"pattern.png\"", "0", "0"});
    }
    std::string source = game.Source();
    if (c.shader)
        source += std::string("shader sh_pass\n") + shader_hlsl::kPassVertex + "---\n" + shader_hlsl::kTexColour + "end\n";
    SpriteSpec spec = SpriteSpec_Square(4);
    if (c.trimmed) {
        spec.width = spec.height = 6;
        const int16_t entry[11] = {0, 0, 4, 4, 1, 1, 4, 4, 6, 6, 0};
        std::memcpy(spec.entry, entry, sizeof entry);
    }
    // Texels round the pattern on the page are white: a quad sampling past
    // its frame would show them.
    WriteSpriteGame(source, Page(Pattern(), 4, 0xFFFFFFFFu), spec);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    for (size_t k = 0; k < game.cameras.size(); ++k) {
        SCOPED_TRACE(game.cameras[k].name);
        Shots shots;
        ASSERT_TRUE(Load(k, &shots));
        int black = 0;
        auto want = [&](int x, int y) -> int64_t {
            black += shots.Ref(x, y) == 0;
            return shots.Ref(x, y);
        };
        std::string first;
        EXPECT_EQ(Wrong(shots, want, &first, c.linear ? 1 : 0), 0) << "first at" << first;
        // The pattern covers the screen but for a trimmed frame's margins.
        EXPECT_LE(black, c.trimmed ? shots.width * shots.height * 7 / 10 : 0);
    }
}

// Each case with point filtering, then with linear filtering.
std::vector<PatternCase> PatternCases()
{
    const PatternCase point[] = {
        {"SpriteTiled", Item::SpriteTiled, false},
        {"SpriteTiledTrimmed", Item::SpriteTiled, true},
        {"SpriteTiledExt", Item::SpriteTiledExt, false},
        {"BackgroundTiled", Item::BackgroundTiled, false},
        {"MadeBackground", Item::MadeBackground, false},
        {"SurfaceTiled", Item::SurfaceTiled, false},
        {"SurfaceTiledExt", Item::SurfaceTiledExt, false},
        {"RoomBackground", Item::RoomBackground, false},
        {"LayerBackground", Item::LayerBackground, false},
        {"SurfaceMirrored", Item::SurfaceMirrored, false},
    };
    std::vector<PatternCase> cases(std::begin(point), std::end(point));
    for (PatternCase c : point) {
        c.name += "Linear";
        c.linear = true;
        cases.push_back(c);
    }
    // The game's pass-through shader, and repeats of a background_add image
    // at scale 1.2, whose quads (4.8 pixels) reach into the next cell (4
    // pixels on).
    const PatternCase more[] = {
        {"BackgroundTiledShader", Item::BackgroundTiled, false, false, true},
        {"BackgroundTiledShaderLinear", Item::BackgroundTiled, false, true, true},
        {"SpriteTiledTrimmedShaderLinear", Item::SpriteTiled, true, true, true},
        {"AddedBackgroundOverlappingLinear", Item::AddedBackground, false, true, false, "1.2"},
        {"AddedBackgroundOverlappingShaderLinear", Item::AddedBackground, false, true, true, "1.2"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, TiledTexels, ::testing::ValuesIn(PatternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// ---- Flattened planes -----------------------------------------------------------

// Projections set by matrix_set that flatten the plane onto a line of the
// screen or a point: a tilted camera's perspective matrix with its near
// plane at 0 and x and y scaled to 0 (clip x and y are constant and w is 0
// along a line of the plane), and a scaling that keeps x alone. No quad of the plane covers any
// area there: the item frame equals the quads of one repeat each over the
// room view's rectangle under the same projection (which show nothing).
// Each item frame draws the item 60 times over, each draw costing what the
// room view's repeats cost (a split bounded only by its block budget takes
// a fraction of a second a draw), so the game ends within its 20 seconds.
TEST_F(TiledDrawTest, FlattenedPlaneDrawsWhatTheViewsRepeatsShow)
{
    auto tilted = [](const char* nearPlane) {
        return Do("d3d_set_projection_ext", {"83.3", "411.7", "-297.1", "81.9", "-203.3", "0", "0", "0", "-1", "60",
                                             Num(double(kWidth) / kHeight), nearPlane, "32000"});
    };
    // The camera's own projection (near plane 0) with x and y scaled to 0.
    const std::string nearZero = tilted("0") + Store("self.p", "matrix_get", {"1"}) +
                                 Store("self.s", "matrix_build", {"0", "0", "0", "0", "0", "0", "0", "0", "1"}) +
                                 Store("self.m", "matrix_multiply", {"self.s", "self.p"}) + Do("matrix_set", {"1", "self.m"});
    const std::string line = tilted("1") + Store("self.m", "matrix_build", {"0", "0", "0", "0", "0", "0", "0.01", "0", "0.001"}) +
                             Do("matrix_set", {"1", "self.m"});
    for (Item item : {Item::BackgroundTiled, Item::SurfaceTiled, Item::AddedBackground}) {
        SCOPED_TRACE(kItemNames[static_cast<int>(item)]);
        const int side = 8;
        FramesGame game;
        game.item = item;
        game.scale = "1.3";
        game.draws = 60;
        const double step = item == Item::AddedBackground ? std::trunc(side * 1.3) : side;
        game.cameras = {{"NearPlaneAtZero", nearZero, false, OneQuadPerRepeat(item, step, "near", "1.3")},
                        {"FlatLine", line, false, OneQuadPerRepeat(item, step, "line", "1.3")}};
        game.image = SolidImage(item, side);
        WriteSpriteGame(game.Source(), SpriteSpec_Square(side));
        ASSERT_EQ(RunHeadless("", "", 20), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
        for (size_t k = 0; k < game.cameras.size(); ++k) {
            SCOPED_TRACE(game.cameras[k].name);
            Shots shots;
            ASSERT_TRUE(Load(k, &shots));
            std::string first;
            EXPECT_EQ(Wrong(shots, [&](int x, int y) -> int64_t { return shots.Ref(x, y); }, &first), 0) << "first at" << first;
        }
    }
}

}  // namespace
