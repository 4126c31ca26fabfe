// View culling of draw_sprite, draw_sprite_ext and draw_sprite_general in a
// running game: each skips the test in 3D mode and under a script
// orthographic projection, draw_sprite and draw_sprite_general also while a
// surface (the application surface too) is the target. The test knows only
// the view bounds at z = 0 as the room view set them up (through the world
// matrix), so a camera a script moved by any other way skips it too: what
// the projection shows is drawn, and draw_sprite_general's part (hung from
// its position, not the origin) is drawn wherever it reaches into the view.
// Otherwise a sprite outside the view bounds is not drawn, which only the
// draw's own side effects show (a sprite whose texture page is missing logs
// a line for each draw that is not culled). The other draws the view limits
// (tiled images, room backgrounds and tiles, layer backgrounds, sprites and
// tilemaps) cover what a camera moved by script shows, within bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "run/program_test_util.h"
#include "run/sprite_game_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

enum class Target { Screen, AppSurface, Surface };
enum class View {
    Perspective3D,
    LookAt,            // d3d_set_projection
    ProjectionExt,     // d3d_set_projection_ext
    ScriptOrtho,       // d3d_set_projection_ortho
    Perspective2D,     // d3d_set_projection_perspective
    ViewMatrix,        // matrix_set(matrix_view, ...)
    ProjectionMatrix,  // matrix_set(matrix_projection, ...)
    TiltedWorld,       // d3d_transform_set_rotation_x: the room view's camera
    ViewEdge,          // the room view's camera; sprites with a centred origin
    RoomCamera,        // the room view's own camera
    Horizon,           // d3d_set_projection_ext looking towards the horizon
    ZoomOut,           // d3d_set_projection_ortho of ten times the target's size
    TopDown,           // d3d_set_projection_ext straight down from 2000 away
};

// One configuration; the three operations draw the same white 16 x 16 sprite
// (origin at its top left) one below the other.
struct CullCase {
    const char* name;
    Target target;
    View view;
    bool drawn[3];  // draw_sprite, draw_sprite_ext, draw_sprite_general
};

void PrintTo(const CullCase& c, std::ostream* os) { *os << c.name; }

const char* const kWhite = "16777215";

// The draw call of operation `op` at (x, y).
std::string DrawOp(int op, int x, int y)
{
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    if (op == 0)
        return Do("draw_sprite", {"self.spr", "0", sx, sy});
    if (op == 1)
        return Do("draw_sprite_ext", {"self.spr", "0", sx, sy, "1", "1", "0", kWhite, "1"});
    return Do("draw_sprite_general",
              {"self.spr", "0", "0", "0", "16", "16", sx, sy, "1", "1", "0", kWhite, kWhite, kWhite, kWhite, "1"});
}

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The script lines that move the camera of a w x h target so that it shows
// world x - 200 at target x (upside down for the 2D perspective projection),
// or tilt the world; the last three show much more than the target's size
// of the drawing plane (outside 3D mode everything is drawn at depth 0).
std::string MoveCamera(View view, int w, int h)
{
    const std::string cx = std::to_string(w / 2 - 200), cy = std::to_string(h / 2);
    const std::string aspect = Num(double(w) / h);
    switch (view) {
    case View::ZoomOut:
        return Do("d3d_set_projection_ortho", {"0", "0", std::to_string(10 * w), std::to_string(10 * h), "0"});
    case View::TopDown:
        return Do("d3d_set_projection_ext", {"0", "0", "-2000", "0", "0", "0", "0", "-1", "0", "60", aspect, "1", "32000"});
    case View::LookAt:
        return Do("d3d_set_projection", {cx, cy, "-16000", cx, cy, "0", "0", "1", "0"});
    case View::ProjectionExt:
        // From the other side, looking down -z with y down: 90 degrees high
        // shows h at distance h / 2.
        return Do("d3d_set_projection_ext", {cx, cy, std::to_string(h / 2), cx, cy, "0", "0", "-1", "0", "90",
                                             Num(double(w) / h), "1", "32000"});
    case View::ScriptOrtho:
        return Do("d3d_set_projection_ortho", {"-200", "0", std::to_string(w), std::to_string(h), "0"});
    case View::Perspective2D:
        return Do("d3d_set_projection_perspective", {"-200", "0", std::to_string(w), std::to_string(h), "0"});
    case View::ViewMatrix:
        // The room view's own camera (a translation) moved 200 to the left.
        return Call("matrix_build", {std::to_string(200 - w / 2), Num(-h / 2.0), "16000", "0", "0", "0", "1", "1", "1"}) +
               "    pop.v.v self.m\n" + Do("matrix_set", {"0", "self.m"});
    case View::ProjectionMatrix:
        // The room view's own orthographic projection shifted 200 to the right.
        return Call("matrix_build", {Num(400.0 / w), "0", Num(-1.0 / 31999), "0", "0", "0", Num(2.0 / w), Num(-2.0 / h),
                                     Num(1.0 / 31999)}) +
               "    pop.v.v self.m\n" + Do("matrix_set", {"1", "self.m"});
    case View::TiltedWorld:
        return Do("d3d_transform_set_rotation_x", {"60"});
    case View::Horizon:
        // The screen's centre shows (120, -300) from 27 degrees above the
        // plane, less than half the 60 degree field: the plane shows up to
        // the far clipping plane, tens of thousands of pixels away. The
        // horizon lies 8 rows below the top of a 120-row target, what lies
        // 3,000 pixels away 4 rows under it.
        return Do("d3d_set_projection_ext",
                  {"120", "-100", "-100", "120", "-300", "0", "0", "0", "-1", "60", aspect, "1", "32000"});
    case View::Perspective3D:
    case View::ViewEdge:
    case View::RoomCamera:
        break;
    }
    return "";
}

// A 640 x 480 game whose painter draws the case in its draw event (into a
// 64 x 64 surface for Target::Surface) and, in the GUI pass of the second
// frame, shows the pixel under each sprite and ends the game.
std::string CullGame(const CullCase& c)
{
    const bool onSurface = c.target == Target::Surface;
    const int w = onSurface ? 64 : 640, h = onSurface ? 64 : 480;
    const std::string origin = c.view == View::ViewEdge ? "8" : "0";
    std::string create = "    push.i 0\n    pop.v.i self.frames\n" + Call("surface_create", {"16", "16"}) +
                         "    pop.v.v self.src\n" + Do("surface_set_target", {"self.src"}) + Do("draw_clear", {kWhite}) +
                         Do("surface_reset_target") +
                         Call("sprite_create_from_surface", {"self.src", "0", "0", "16", "16", "0", "0", origin, origin}) +
                         "    pop.v.v self.spr\n" + Call("surface_create", {"64", "64"}) + "    pop.v.v self.surf\n" +
                         Do("application_surface_enable", {c.target == Target::AppSurface ? "1" : "0"});
    if (c.view == View::Perspective3D)
        create += Do("d3d_start");

    // Where the sprites are drawn and the pixel each covers when drawn.
    std::vector<int> x(3), y(3), px(3), py(3);
    std::string draw = onSurface ? Do("surface_set_target", {"self.surf"}) + Do("draw_clear", {"0"}) : "";
    if (c.view == View::Perspective3D) {
        // The eye is one target width in front of z = 0: at depth w the
        // sprite is drawn at half size, half way to the target's centre
        // and upside down.
        draw += Do("d3d_set_depth", {std::to_string(w)});
        for (int op = 0; op < 3; ++op) {
            x[op] = onSurface ? -30 : -100;
            y[op] = (onSurface ? 8 : 100) + 20 * op;
            px[op] = w / 2 + (x[op] + 4 - w / 2) / 2;
            py[op] = h / 2 - (y[op] + 8 - h / 2) / 2;
        }
    } else if (c.view == View::ViewEdge) {
        // Each sprite reaches 3 pixels into the view across its left edge.
        // draw_sprite_general places the part's top left at (x, y), not the
        // origin: 13 pixels left of the edge, beyond the origin's radius.
        for (int op = 0; op < 3; ++op) {
            x[op] = op == 2 ? -13 : -5;
            y[op] = 12 + 20 * op;
            px[op] = 1;
            py[op] = op == 2 ? y[op] + 8 : y[op];
        }
    } else if (c.view == View::TiltedWorld) {
        // Turned 60 degrees about the x axis the sprites show at half their
        // height and half their distance from the top: below the view
        // bounds, on screen.
        for (int op = 0; op < 3; ++op) {
            x[op] = onSurface ? 4 + 20 * op : 100;
            y[op] = onSurface ? 90 : 600 + 40 * op;
            px[op] = x[op] + 8;
            py[op] = y[op] / 2 + 4;
        }
    } else {
        for (int op = 0; op < 3; ++op) {
            x[op] = -196;
            y[op] = 8 + 20 * op;
            px[op] = 8;
            py[op] = c.view == View::Perspective2D ? h - y[op] - 4 : y[op] + 4;
        }
    }
    draw += MoveCamera(c.view, w, h);
    for (int op = 0; op < 3; ++op)
        draw += DrawOp(op, x[op], y[op]);
    if (onSurface)
        draw += Do("surface_reset_target");

    std::string gui = Do("d3d_end");
    for (int op = 0; op < 3; ++op) {
        const std::string sx = std::to_string(px[op]), sy = std::to_string(py[op]);
        gui += onSurface ? ShowCall("surface_getpixel", {"self.surf", sx, sy}) : ShowCall("draw_getpixel", {sx, sy});
    }
    return DrawEventGame("SpriteCull", 1, create, draw, OnCall(2, gui + Do("game_end")));
}

class SpriteCull : public ProgramTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(SpriteCull, DrawnUnlessTheViewTestApplies)
{
    const CullCase& c = GetParam();
    WriteGame(CullGame(c));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string want;
    for (bool drawn : c.drawn)
        want += std::string(drawn ? kWhite : "0") + "\n";
    EXPECT_EQ(out, want) << "draw_sprite, draw_sprite_ext, draw_sprite_general";
}

const CullCase kCullCases[] = {
    // 3D mode never culls: its projection shows depths the view bounds do
    // not describe.
    {"SurfaceIn3D", Target::Surface, View::Perspective3D, {true, true, true}},
    {"ScreenIn3D", Target::Screen, View::Perspective3D, {true, true, true}},
    // Every way of moving the camera by script shows what lies outside the
    // room view's bounds.
    {"ScreenLookAt", Target::Screen, View::LookAt, {true, true, true}},
    {"SurfaceLookAt", Target::Surface, View::LookAt, {true, true, true}},
    {"AppSurfaceLookAt", Target::AppSurface, View::LookAt, {true, true, true}},
    {"ScreenProjectionExt", Target::Screen, View::ProjectionExt, {true, true, true}},
    {"SurfaceProjectionExt", Target::Surface, View::ProjectionExt, {true, true, true}},
    {"ScreenScriptOrtho", Target::Screen, View::ScriptOrtho, {true, true, true}},
    {"SurfaceScriptOrtho", Target::Surface, View::ScriptOrtho, {true, true, true}},
    {"ScreenPerspective2D", Target::Screen, View::Perspective2D, {true, true, true}},
    {"SurfacePerspective2D", Target::Surface, View::Perspective2D, {true, true, true}},
    {"ScreenViewMatrix", Target::Screen, View::ViewMatrix, {true, true, true}},
    {"SurfaceViewMatrix", Target::Surface, View::ViewMatrix, {true, true, true}},
    {"ScreenProjectionMatrix", Target::Screen, View::ProjectionMatrix, {true, true, true}},
    {"SurfaceProjectionMatrix", Target::Surface, View::ProjectionMatrix, {true, true, true}},
    // A world matrix turned out of the drawing plane: the bounds follow it.
    {"ScreenTiltedWorld", Target::Screen, View::TiltedWorld, {true, true, true}},
    {"SurfaceTiltedWorld", Target::Surface, View::TiltedWorld, {true, true, true}},
    // Whatever reaches into the view is drawn.
    {"ScreenViewEdge", Target::Screen, View::ViewEdge, {true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteCull, ::testing::ValuesIn(kCullCases),
                         [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

enum class Item {
    SpriteTiled,      // draw_sprite_tiled
    BackgroundTiled,  // draw_background_tiled
    RoomBackground,   // a room background tiled both ways
    RoomTile,         // tile_add in a room without layers
    LayerBackground,  // a background layer tiled both ways
    LayerSprite,      // layer_sprite_create
    Tilemap,          // layer_tilemap_create
    TilemapDraw,      // tilemap_draw of a tilemap on a hidden layer
    SpriteTiledExt,   // draw_sprite_tiled_ext at twice the size
};

const char* const kItemNames[] = {"SpriteTiled",     "BackgroundTiled", "RoomBackground",
                                  "RoomTile",        "LayerBackground", "LayerSprite",
                                  "Tilemap",         "TilemapDraw",     "SpriteTiledExt"};

class ItemDrawTest : public SpritePackageTest {
protected:
    // A w x h game that draws `item` placed at (px, py) after the painter's
    // draw begin event has run `camera`, and runs `gui` in its second GUI
    // pass.
    void WriteItemGame(Item item, const std::string& camera, int px, int py, const std::string& gui, int w, int h)
    {
        const std::string sx = std::to_string(px - 4), sy = std::to_string(py - 4), tx = std::to_string(px - 8);
        std::string create = "    push.i 0\n    pop.v.i self.frames\n", begin = camera, extra;
        const std::string layer = Call("layer_create", {"0"}) + "    pop.v.v self.new_layer\n";
        std::string tilemap = layer + Call("layer_tilemap_create", {"self.new_layer", tx, sy, "0", "4", "1"}) +
                              "    pop.v.v self.map\n";
        for (int i = 0; i < 4; ++i)
            tilemap += Do("tilemap_set", {"self.map", "1", std::to_string(i), "0"});
        switch (item) {
        case Item::SpriteTiled: begin += Do("draw_sprite_tiled", {"0", "0", sx, sy}); break;
        case Item::SpriteTiledExt:
            begin += Do("draw_sprite_tiled_ext", {"0", "0", sx, sy, "2", "2", kWhite, "1"});
            break;
        case Item::BackgroundTiled: begin += Do("draw_background_tiled", {"0", sx, sy}); break;
        case Item::RoomBackground: extra = "roombackground rm_start bg_box htiled=1 vtiled=1\n"; break;
        case Item::RoomTile: create += Do("tile_add", {"0", "0", "0", "16", "16", sx, sy, "0"}); break;
        case Item::LayerBackground:
            create += layer + Call("layer_background_create", {"self.new_layer", "0"}) + "    pop.v.v self.back\n" +
                      Do("layer_background_htiled", {"self.back", "1"}) +
                      Do("layer_background_vtiled", {"self.back", "1"});
            break;
        case Item::LayerSprite: create += layer + Do("layer_sprite_create", {"self.new_layer", sx, sy, "0"}); break;
        case Item::Tilemap: create += tilemap; break;
        case Item::TilemapDraw:
            create += tilemap + Do("layer_set_visible", {"self.new_layer", "0"});
            begin += Do("tilemap_draw", {"self.map", tx, sy});
            break;
        }
        // Rooms of major-2 packages draw by layers: the room's own
        // backgrounds and tiles need a major-1 package.
        const bool oldRoom = item == Item::RoomBackground || item == Item::RoomTile;
        WriteSpriteGame(DrawEventGame("ViewLimited", oldRoom ? 1 : 2, create, "", OnCall(2, gui), w, h) +
                            "code Begin\n" + begin +
                            "    exit.i\nend\nevent obj_painter draw 72 Begin\nbackground bg_box tile=8\n" + extra,
                        SpriteSpec_Square(16));
    }
};

// The other draws limited to what the view shows, with package images: a
// 16 x 16 sprite and a background of the same image that is also a tile set
// of 8 x 8 tiles, on a 160 x 120 screen. The painter's draw begin event
// moves the camera, then draws its own item (the room draws the others
// after it) so that it covers the point a probed pixel shows: (8, 104) with
// the room view's own camera; (-192, 104) at pixel (8, 104) for a camera
// moved by 200 pixels; (120, -300) at the screen's centre under a camera
// looking to the horizon, where repeats over all that the projection shows
// would be too many to draw.
class ViewLimitedDraw : public ItemDrawTest, public ::testing::WithParamInterface<std::tuple<Item, View>> {};

TEST_P(ViewLimitedDraw, DrawsWhatTheCameraShows)
{
    const Item item = std::get<0>(GetParam());
    const View view = std::get<1>(GetParam());
    const bool horizon = view == View::Horizon;
    const int px = horizon ? 120 : view == View::RoomCamera ? 8 : -192, py = horizon ? -300 : 104;
    const std::string gui = ShowCall("draw_getpixel", {horizon ? "80" : "8", horizon ? "60" : "104"}) + Do("game_end");
    WriteItemGame(item, MoveCamera(view, 160, 120), px, py, gui, 160, 120);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "3368601\n") << ReadWholeFile(dir + "/stderr.txt");
}

std::string ItemName(Item item) { return kItemNames[static_cast<int>(item)]; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewLimitedDraw,
    ::testing::Combine(::testing::Values(Item::SpriteTiled, Item::BackgroundTiled, Item::RoomBackground, Item::RoomTile,
                                         Item::LayerBackground, Item::LayerSprite, Item::Tilemap, Item::TilemapDraw),
                       ::testing::Values(View::RoomCamera, View::LookAt, View::ProjectionExt, View::ViewMatrix,
                                         View::Horizon)),
    [](const ::testing::TestParamInfo<std::tuple<Item, View>>& info) {
        const View v = std::get<1>(info.param);
        return ItemName(std::get<0>(info.param)) + (v == View::RoomCamera      ? "RoomCamera"
                                                    : v == View::LookAt        ? "LookAt"
                                                    : v == View::ProjectionExt ? "ProjectionExt"
                                                    : v == View::ViewMatrix    ? "ViewMatrix"
                                                                               : "Horizon");
    });

// Repeated images cover all the screen shows of their plane when a camera
// shows far more of it than the room's size, on a 160 x 120 screen: ten
// times zoomed out, seen from far above, and seen towards the horizon down
// to where one repeat would be smaller than a pixel. The probed pixels lie
// where a window of a few room sizes about the screen's centre left black
// strips (at the sides), corners (from above) and a band under the horizon.
class RepeatsCoverScreen : public ItemDrawTest, public ::testing::WithParamInterface<std::tuple<Item, View>> {};

TEST_P(RepeatsCoverScreen, EveryProbedPixelIsDrawn)
{
    const Item item = std::get<0>(GetParam());
    const View view = std::get<1>(GetParam());
    const std::vector<std::pair<int, int>> probes = view == View::ZoomOut   ? std::vector<std::pair<int, int>>{{1, 60}, {158, 60}}
                                                    : view == View::TopDown ? std::vector<std::pair<int, int>>{{1, 1}, {158, 118}}
                                                                            : std::vector<std::pair<int, int>>{{20, 18}, {80, 18}};
    std::string gui, want;
    for (const auto& [x, y] : probes) {
        gui += ShowCall("draw_getpixel", {std::to_string(x), std::to_string(y)});
        want += "3368601\n";
    }
    WriteItemGame(item, MoveCamera(view, 160, 120), 0, 0, gui + Do("game_end"), 160, 120);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, want) << ReadWholeFile(dir + "/stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatsCoverScreen,
    ::testing::Combine(::testing::Values(Item::SpriteTiled, Item::SpriteTiledExt, Item::BackgroundTiled,
                                         Item::RoomBackground, Item::LayerBackground),
                       ::testing::Values(View::ZoomOut, View::TopDown, View::Horizon)),
    [](const ::testing::TestParamInfo<std::tuple<Item, View>>& info) {
        const View v = std::get<1>(info.param);
        return ItemName(std::get<0>(info.param)) + (v == View::ZoomOut ? "ZoomOut" : v == View::TopDown ? "TopDown" : "Horizon");
    });

// draw_sprite_general of a part that starts left of and above the frame:
// clipping moves the quad right and down by that much, into the view, so it
// is not culled. The 32 x 32 frame's diagonal from (-60, 200) does not
// reach the view; the clipped quad covers (-20, 240) to (12, 272).
TEST_F(SpritePackageTest, GeneralPartStartingOutsideTheFrameIsNotCulled)
{
    const std::string draw = Do("draw_sprite_general", {"0", "0", "-40", "-40", "100", "100", "-60", "200", "1", "1", "0",
                                                        kWhite, kWhite, kWhite, kWhite, "1"});
    const std::string gui = ShowCall("draw_getpixel", {"5", "250"}) + ShowCall("draw_getpixel", {"14", "250"}) + Do("game_end");
    WriteSpriteGame(DrawEventGame("GeneralPart", 2, Do("application_surface_enable", {"0"}), draw, gui),
                    SpriteSpec_Square(32));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "3368601\n0\n") << ReadWholeFile(dir + "/stderr.txt");
}

// Where culling still holds: the three operations draw a package sprite
// whose texture page cannot be read, so each draw that is not culled logs
// one "Error attempting to draw sprite" line.
struct LogCase {
    const char* name;
    bool onSurface;      // into a 64 x 64 surface, else the 640 x 480 screen
    std::string before;  // lines run before the draws
    int x;               // where the sprites are drawn (y 100)
    int logged;          // draws that were not culled
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class SpriteCullLog : public SpritePackageTest, public ::testing::WithParamInterface<LogCase> {};

TEST_P(SpriteCullLog, OnlyWhatCannotBeSeenIsCulled)
{
    const LogCase& c = GetParam();
    std::string create = "    push.i 0\n    pop.v.i self.spr\n" + Call("surface_create", {"64", "64"}) +
                         "    pop.v.v self.surf\n" + Do("application_surface_enable", {"0"});
    std::string draw = c.onSurface ? Do("surface_set_target", {"self.surf"}) : "";
    draw += c.before;
    for (int op = 0; op < 3; ++op)
        draw += DrawOp(op, c.x, c.onSurface ? 20 : 100);
    if (c.onSurface)
        draw += Do("surface_reset_target");
    const std::string source = DrawEventGame("SpriteCullLog", 2, create, draw, Do("game_end"));
    const std::string notAnImage = "no image here";
    WriteSpriteGame(source, std::vector<uint8_t>(notAnImage.begin(), notAnImage.end()), SpriteSpec_Square(16));
    ASSERT_EQ(RunHeadless("", "-debugoutput dbg.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    const std::string log = ReadWholeFile(dir + "/dbg.txt");
    int logged = 0;
    for (size_t at = log.find("Error attempting to draw sprite spr_box\n"); at != std::string::npos;
         at = log.find("Error attempting to draw sprite spr_box\n", at + 1))
        ++logged;
    EXPECT_EQ(logged, c.logged) << log << out << ReadWholeFile(dir + "/stderr.txt");
}

const std::string kPutBack = Call("matrix_get", {"0"}) + "    pop.v.v self.kept\n" + MoveCamera(View::LookAt, 640, 480) +
                             Do("matrix_set", {"0", "self.kept"});

const LogCase kLogCases[] = {
    {"InsideView", false, "", 100, 3},
    {"OutsideView", false, "", -300, 0},
    // The room view's camera moved out of the way and put back: culled again.
    {"OutsideViewCameraPutBack", false, kPutBack, -300, 0},
    // A world matrix moving the sprites into view.
    {"OutsideViewWorldMovedIn", false, Do("d3d_transform_set_translation", {"400", "0", "0"}), -300, 3},
    {"OutsideViewWorldMovedOut", false, Do("d3d_transform_set_translation", {"-400", "0", "0"}), 100, 0},
    {"OutsideViewCameraMoved", false, MoveCamera(View::LookAt, 640, 480), -300, 3},
    // draw_sprite and draw_sprite_general draw into a surface unculled.
    {"OutsideSurface", true, "", -300, 2},
    {"InsideSurface", true, "", 20, 3},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteCullLog, ::testing::ValuesIn(kLogCases),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

}  // namespace
