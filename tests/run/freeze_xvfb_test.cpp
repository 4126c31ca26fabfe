// Freeze when inactive in a real window on Xvfb: the test takes the keyboard
// focus away from the game's window to a window of its own (through Xlib,
// loaded at run time). With the option set the game runs no step while it
// has no focus and goes on when the focus comes back; without it, the steps
// go on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "graphics/xvfb_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using Clock = std::chrono::steady_clock;

// The few Xlib calls the test makes.
struct X11 {
    void* lib = nullptr;
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    Status (*queryTree)(Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*getAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*freeData)(void*) = nullptr;
    Window (*createWindow)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*mapWindow)(Display*, Window) = nullptr;
    int (*setFocus)(Display*, Window, int, Time) = nullptr;
    int (*sync)(Display*, Bool) = nullptr;
    XErrorHandler (*setErrorHandler)(XErrorHandler) = nullptr;

    template <typename F>
    bool Find(F* f, const char* name)
    {
        *f = reinterpret_cast<F>(dlsym(lib, name));
        return *f != nullptr;
    }
    bool Load()
    {
        lib = dlopen("libX11.so.6", RTLD_NOW);
        return lib != nullptr && Find(&openDisplay, "XOpenDisplay") && Find(&closeDisplay, "XCloseDisplay") &&
               Find(&queryTree, "XQueryTree") && Find(&getAttributes, "XGetWindowAttributes") &&
               Find(&freeData, "XFree") && Find(&createWindow, "XCreateSimpleWindow") && Find(&mapWindow, "XMapWindow") &&
               Find(&setFocus, "XSetInputFocus") && Find(&sync, "XSync") && Find(&setErrorHandler, "XSetErrorHandler");
    }
    ~X11()
    {
        if (lib != nullptr)
            dlclose(lib);
    }
};

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The viewable top-level window of the given size, or 0.
Window FindWindow(X11& x, Display* d, int width, int height)
{
    Window root = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!x.queryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes a;
        if (x.getAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width && a.height == height)
            found = children[i];
    }
    if (children != nullptr)
        x.freeData(children);
    return found;
}

class FreezeOnXvfb : public ProgramTest {
protected:
    // A 123 x 77 window whose object writes its step count to steps.txt in
    // every step and ends the game once the file "thaw" exists.
    void WriteFreezeGame(const std::string& optionFlags)
    {
        using script_lines::Call;
        using script_lines::Do;
        std::string step = "    push.v self.n\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.n\n" +
                           Call("file_text_open_write", {"\"steps.txt\""}) + "    pop.v.v global.f\n" +
                           Do("file_text_write_real", {"global.f", "self.n"}) + Do("file_text_close", {"global.f"}) +
                           Call("file_exists", {"\"thaw\""}) + "    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf running\n" +
                           Do("game_end") + "running:\n    exit.i\n";
        WriteGame("header project=Freeze version=15 major=2 window=123x77 order=rm_a\noption flags=" + optionFlags +
                  "\ncode C\n    push.i 0\n    pop.v.i self.n\n    exit.i\nend\ncode S\n" + step +
                  "end\nobject obj\nevent obj create 0 C\nevent obj step 0 S\nroom rm_a speed=30 width=123 height=77\n"
                  "instance rm_a obj 0 0\n");
    }
    std::string Steps() { return ReadWholeFile(dir + "/save/Freeze/steps.txt"); }
    // Whether the step count stays the same for a whole second within `limit`.
    bool StepsStop(std::chrono::seconds limit)
    {
        auto end = Clock::now() + limit;
        std::string last = Steps();
        auto since = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::string now = Steps();
            if (now != last) {
                last = now;
                since = Clock::now();
            } else if (Clock::now() - since >= std::chrono::seconds(1)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(FreezeOnXvfb, AGameWithoutFocusStopsOnlyWithTheOption)
{
    Xvfb server;
    X11 x;
    if (!x.Load())
        GTEST_SKIP() << "libX11 is not available";
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    std::string display = ":" + std::to_string(server.display);
    const struct {
        const char* options;
        bool freezes;
    } cases[] = {{"0x8000", true}, {"0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::system(("rm -rf '" + dir + "/save'").c_str());
        WriteFreezeGame(c.options);
        pid_t game = fork();
        if (game == 0) {
            std::string cmd = "cd '" + dir + "' && DISPLAY=" + display + " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null "
                              "ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir + "/save' timeout 120 '" +
                              KinetProgramPath() + "' -game game.win >stdout.txt 2>stderr.txt";
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(game, 0);
        Display* d = x.openDisplay(display.c_str());
        ASSERT_NE(d, nullptr);
        x.setErrorHandler(IgnoreError);
        // A sanitized build on a busy machine can take many seconds to start.
        Window window = 0;
        auto deadline = Clock::now() + std::chrono::seconds(90);
        while ((window == 0 || Steps().empty()) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            window = FindWindow(x, d, 123, 77);
        }
        ASSERT_NE(window, 0u) << "the game's window never showed";
        ASSERT_FALSE(Steps().empty()) << ReadWholeFile(dir + "/stderr.txt");
        // The game's window gets the focus, then a window of the test's own.
        x.setFocus(d, window, RevertToParent, CurrentTime);
        x.sync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Window other = x.createWindow(d, DefaultRootWindow(d), 300, 300, 50, 50, 0, 0, 0);
        x.mapWindow(d, other);
        x.sync(d, False);
        for (int i = 0; i < 50 && FindWindow(x, d, 50, 50) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        x.setFocus(d, other, RevertToParent, CurrentTime);
        x.sync(d, False);
        EXPECT_EQ(StepsStop(std::chrono::seconds(c.freezes ? 20 : 4)), c.freezes) << "steps: " << Steps();
        // Back in focus, the game steps again and sees the file that ends it.
        std::ofstream(dir + "/save/Freeze/thaw") << "1";
        x.setFocus(d, window, RevertToParent, CurrentTime);
        x.sync(d, False);
        int status = -1;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
        x.closeDisplay(d);
    }
}

}  // namespace
