// The kinet program with its window and renderer: a game opens its window on
// the off-screen video driver, draws and reads back pixels, runs frames and
// exits cleanly; a headless run draws off screen with no video driver at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "kinet_program_util.h"
#include "pkgbuild.h"
#include "source.h"

namespace {

std::string Program() { return KinetProgramPath(); }

std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

// Room creation code: clear to red, a filled green rectangle, then the colour
// read back outside and inside it (0xBBGGRR numbers: 255 red, 65280 green).
// An object's step event counts frames and ends the game on the third.
const char* kDrawingGame = R"(
header project=Drawing display="Kinet Drawing" window=160x120 version=15 major=2
code cvl_Room_rm_start_Create
    push.i 255
    conv.i.v
    call.i draw_clear 1
    popz.v
    push.i 65280
    conv.i.v
    call.i draw_set_colour 1
    popz.v
    push.i 0
    conv.i.v
    push.i 50
    conv.i.v
    push.i 50
    conv.i.v
    push.i 10
    conv.i.v
    push.i 10
    conv.i.v
    call.i draw_rectangle 5
    popz.v
    push.i 5
    conv.i.v
    push.i 5
    conv.i.v
    call.i draw_getpixel 2
    call.i show_debug_message 1
    popz.v
    push.i 20
    conv.i.v
    push.i 20
    conv.i.v
    call.i draw_getpixel 2
    call.i show_debug_message 1
    popz.v
    exit.i
end
code cvl_Object_obj_counter_Step_0
    push.v self.frames
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v self.frames
    push.s "frame"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    push.v self.frames
    push.i 3
    conv.i.v
    set.v.v eq
    bf not_yet
    call.i game_end 0
    popz.v
not_yet:
    exit.i
end
code cvl_Object_obj_counter_Create_0
    push.i 0
    pop.v.i self.frames
    exit.i
end
object obj_counter
event obj_counter create 0 cvl_Object_obj_counter_Create_0
event obj_counter step 0 cvl_Object_obj_counter_Step_0
room rm_start code=cvl_Room_rm_start_Create speed=60
instance rm_start obj_counter 0 0
)";

// The GL driver unloads its modules at exit, so its process-lifetime
// allocations cannot be told apart from ours in a sanitized program's leak
// report; the window and device life cycle is leak-checked in process by
// graphics_window_test, where the driver modules stay loaded.
const char* const kWindowed = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";

class GraphicsProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(Program().c_str(), &st) != 0)
            GTEST_SKIP() << "kinet program not built";
        char pattern[] = "/tmp/kinet_gfx_XXXXXX";
        dir = mkdtemp(pattern);
        // The GL driver and the window system keep allocations for the life
        // of the process; a sanitized program must not report them as leaks.
        std::ofstream(dir + "/lsan.supp") << "leak:libglapi.so\nleak:_dri.so\nleak:libLLVM\nleak:libGLX_mesa\n"
                                             "leak:libEGL_mesa\nleak:libgallium\nleak:libX11.so\nleak:libdrm\n"
                                             "leak:libSDL2\nleak:libdbus\n";
        pkgbuild::PackageBuilder package;
        std::string error;
        ASSERT_TRUE(pkgbuild::Source_Parse(kDrawingGame, package, &error)) << error;
        std::vector<uint8_t> bytes = package.Build();
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Runs the program on game.win with an environment prefix and options;
    // fills the output and debug log; returns the exit code.
    int Run(const std::string& environment, const std::string& options)
    {
        std::string cmd = "cd '" + dir + "' && " + environment + " LSAN_OPTIONS=suppressions='" + dir +
                          "/lsan.supp' XDG_DATA_HOME='" + dir + "/save' timeout 60 '" + Program() + "' " + options +
                          " -game game.win -output out.txt -debugoutput dbg.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        output = ReadFile(dir + "/out.txt");
        debug = ReadFile(dir + "/dbg.txt");
        errors = ReadFile(dir + "/stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    std::string dir, output, debug, errors;
};

TEST_F(GraphicsProgram, WindowedGameDrawsReadsBackRunsFramesAndEndsCleanly)
{
    int code = Run(kWindowed, "");
    if (debug.find("GR_D3D_Init()\n") != std::string::npos && output.find("255\n") == std::string::npos &&
        code != 0 && errors.find("Graphics could not be started") != std::string::npos)
        GTEST_SKIP() << "no OpenGL context on the off-screen driver: " << errors;
    ASSERT_EQ(code, 0) << errors << output;
    // The device started on the window, after the window and before the game.
    size_t window = debug.find("Create Window\n");
    size_t init = debug.find("GR_D3D_Init()\n");
    size_t textures = debug.find("Font_InitTextures()\n");
    size_t work = debug.find("Do The Work\n");
    ASSERT_NE(window, std::string::npos) << debug;
    ASSERT_NE(init, std::string::npos) << debug;
    EXPECT_LT(window, init);
    EXPECT_LT(init, textures);
    EXPECT_LT(textures, work);
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
    // Clear and rectangle reached the back buffer.
    EXPECT_EQ(output.find("255\n65280\n"), 0u) << output;
    EXPECT_EQ(Count(output, "frame\n"), 3u) << output;
}

TEST_F(GraphicsProgram, ManualClearsGiveTheSamePixels)
{
    int code = Run(kWindowed, "-intel");
    if (code != 0 && errors.find("Graphics could not be started") != std::string::npos)
        GTEST_SKIP() << "no OpenGL context on the off-screen driver: " << errors;
    ASSERT_EQ(code, 0) << errors << output;
    EXPECT_EQ(output.find("255\n65280\n"), 0u) << output;
}

// A video driver without OpenGL windows: the window cannot be made, so
// graphics start-up fails and the run ends with exit code 1 before the game.
TEST_F(GraphicsProgram, NoWindowFailsGraphicsStartWithAClearMessage)
{
    EXPECT_EQ(Run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy", ""), 1);
    // The engine's trace of the failure goes to the debug log; the terminal
    // gets only the message a user must see, on standard error.
    EXPECT_NE(debug.find("Failed to create mainwindow\n"), std::string::npos) << debug;
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
    EXPECT_NE(errors.find("Graphics could not be started."), std::string::npos) << errors;
    EXPECT_EQ(debug.find("GR_D3D_Init()\n"), std::string::npos) << debug;
    EXPECT_EQ(output.find("255"), std::string::npos) << output;
}

// No display and no "-headless": SDL would fall back to a driver that shows
// nothing and the game would run unseen; instead the run says why on
// standard error and ends with exit code 1 before the game. What the display
// libraries print while they are probed goes to the debug log.
TEST_F(GraphicsProgram, NoDisplayWithoutHeadlessExitsOneSayingSo)
{
    EXPECT_EQ(Run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR", ""), 1);
    EXPECT_EQ(errors, "No window could be made: no display could be opened (run with -headless to run without one)\n"
                      "Graphics could not be started.\n");
    EXPECT_EQ(output.find("255"), std::string::npos) << output;
}

// In a window the terminal shows what the game prints and the engine's own
// traces, those of -trace too, which the -debugoutput file keeps as well;
// nothing of the sound libraries' probing (no sound card here) reaches
// standard error.
TEST_F(GraphicsProgram, TerminalShowsTheGamesLinesAndTheEnginesTraces)
{
    int code = Run(std::string(kWindowed) + " XDG_RUNTIME_DIR='" + dir + "' env -u ALSOFT_DRIVERS", "-trace");
    if (code != 0 && errors.find("Graphics could not be started") != std::string::npos)
        GTEST_SKIP() << "no OpenGL context on the off-screen driver: " << errors;
    ASSERT_EQ(code, 0) << errors;
    const std::string terminal = ReadFile(dir + "/stdout.txt");
    EXPECT_EQ(output, "255\n65280\nframe\nframe\nframe\n");
    EXPECT_EQ(errors, "");
    for (const char* line : {"Process Chunk: GEN8", "script = cvl_Room_rm_start_Create\n", "script = cvl_Object_obj_counter_Step_0\n"}) {
        EXPECT_NE(debug.find(line), std::string::npos) << line << debug;
        EXPECT_NE(terminal.find(line), std::string::npos) << line << terminal;
    }
    EXPECT_EQ(Count(terminal, "script = "), Count(debug, "script = "));
    EXPECT_EQ(Count(terminal, "frame\n"), 3u) << terminal;
}

// A return game runs in a second pass with a new window and device.
TEST_F(GraphicsProgram, SecondPassOpensANewWindowAndDrawsAgain)
{
    int code = Run(kWindowed, "-exit game.win");
    if (code != 0 && errors.find("Graphics could not be started") != std::string::npos)
        GTEST_SKIP() << "no OpenGL context on the off-screen driver: " << errors;
    ASSERT_EQ(code, 0) << errors << output;
    EXPECT_EQ(Count(output, "255\n65280\n"), 2u) << output;
    EXPECT_EQ(Count(output, "frame\n"), 6u) << output;
    EXPECT_EQ(Count(debug, "GR_D3D_Init()\n"), 2u);
}

struct NoVideoCase {
    const char* name;
    const char* environment;
};

class GraphicsHeadless : public GraphicsProgram, public ::testing::WithParamInterface<NoVideoCase> {};

// Headless runs open no window but draw off screen, whatever the video
// driver: the clear and the rectangle are read back, and the run ends after
// the room's creation code.
TEST_P(GraphicsHeadless, DrawsOffScreenWithoutAWindow)
{
    ASSERT_EQ(Run(GetParam().environment, "-headless"), 0) << errors << output;
    EXPECT_EQ(output, "255\n65280\n");
    EXPECT_EQ(errors, "");
    size_t window = debug.find("Create Window\n");
    size_t init = debug.find("GR_D3D_Init()\n");
    ASSERT_NE(window, std::string::npos) << debug;
    ASSERT_NE(init, std::string::npos) << debug;
    EXPECT_LT(window, init);
    EXPECT_NE(debug.find("Font_InitTextures()\n"), std::string::npos) << debug;
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, GraphicsHeadless,
    ::testing::Values(NoVideoCase{"DummyDriver", "SDL_VIDEODRIVER=dummy"},
                      NoVideoCase{"MissingDriverNoDisplay", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none"},
                      NoVideoCase{"OffscreenDriver", "SDL_VIDEODRIVER=offscreen"}),
    [](const ::testing::TestParamInfo<NoVideoCase>& info) { return std::string(info.param.name); });

}  // namespace
