// Num Lock in a real window on Xvfb: keyboard_set_numlock changes the state
// keyboard_get_numlock reads a few frames later, both ways, and the X
// display's own lock with it; the synthetic key press still reaches the game.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "graphics/xvfb_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// Whether Num Lock is locked on `display`, through libX11 loaded here; -1
// when that cannot be asked.
int DisplayNumLock(const std::string& display)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return -1;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    auto modifiers = reinterpret_cast<unsigned (*)(Display*, KeySym)>(dlsym(x11, "XkbKeysymToModifiers"));
    auto state = reinterpret_cast<Status (*)(Display*, unsigned, XkbStatePtr)>(dlsym(x11, "XkbGetState"));
    int locked = -1;
    Display* d = open != nullptr ? open(display.c_str()) : nullptr;
    if (d != nullptr && close != nullptr && modifiers != nullptr && state != nullptr) {
        unsigned mask = modifiers(d, XK_Num_Lock);
        XkbStateRec s{};
        if (mask != 0 && state(d, XkbUseCoreKbd, &s) == Success)
            locked = (s.locked_mods & mask) != 0 ? 1 : 0;
    }
    if (d != nullptr)
        close(d);
    dlclose(x11);
    return locked;
}

// `body` at the step whose count in self.frames is `n` (the step counts first).
std::string AtStep(int n, const std::string& body)
{
    const std::string label = "after" + std::to_string(n);
    return "    push.v self.frames\n    push.i " + std::to_string(n) + "\n    conv.i.v\n    set.v.v eq\n    bf " + label +
           "\n" + body + label + ":\n";
}

class KeyboardOnXvfb : public ProgramTest {
protected:
    // Lines of a game whose object obj_k counts its steps in self.frames and
    // ends the game at step `lastStep`, should the keys never come.
    static std::string CountingObject(int lastStep)
    {
        return "code Create\n    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\ncode Step\n"
               "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n" +
               AtStep(lastStep, Do("game_end")) +
               "    exit.i\nend\nobject obj_k\nevent obj_k create 0 Create\nevent obj_k step 0 Step\n";
    }
    // Runs the game in a window on `server`'s display and, once the window
    // titled `title` is shown and has the focus, sends it `keys` (xdotool's
    // words); true when the game then ended with code 0.
    bool RunWithKeys(const Xvfb& server, const std::string& title, const std::string& keys)
    {
        const std::string display = ":" + std::to_string(server.display);
        std::string run = "cd '" + dir + "' && DISPLAY=" + display +
                          " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir +
                          "/save' timeout 60 '" + KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        std::string send = "DISPLAY=" + display + " timeout 30 xdotool search --sync --onlyvisible --name '^" + title +
                           "$' windowfocus --sync " + keys;
        int status = std::system((run + " & " + send + " >/dev/null 2>&1; wait $!").c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(KeyboardOnXvfb, NumLockIsSetAndReadBack)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    const std::string display = ":" + std::to_string(server.display);
    ASSERT_EQ(DisplayNumLock(display), 0) << "a new display starts with Num Lock off";
    // Set on, read (with the last key the synthetic press left) and set off
    // four frames later, read and set on again four frames after that, read
    // once more and end.
    std::string step = "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n" +
                       AtStep(2, Do("keyboard_set_numlock", {"1"})) +
                       AtStep(6, ShowCall("keyboard_get_numlock") + "    push.v builtin.keyboard_lastkey\n" + Show() +
                                     Do("keyboard_set_numlock", {"0"})) +
                       AtStep(10, ShowCall("keyboard_get_numlock") + Do("keyboard_set_numlock", {"1"})) +
                       AtStep(14, ShowCall("keyboard_get_numlock") + Do("game_end"));
    WriteGame("header project=NumLock window=160x120 version=15 major=2 order=rm_a\ncode Create\n"
              "    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\ncode Step\n" + step +
              "    exit.i\nend\nobject obj_k\nevent obj_k create 0 Create\nevent obj_k step 0 Step\n"
              "room rm_a width=160 height=120 speed=60\ninstance rm_a obj_k 0 0\n");
    std::string cmd = "cd '" + dir + "' && DISPLAY=" + display +
                      " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir +
                      "/save' timeout 60 '" + KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
    // on, the Num Lock key (144) as the last key, off, on again
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "1\n144\n0\n1\n");
    // The display keeps the lock the game left on.
    EXPECT_EQ(DisplayNumLock(display), 1);
}

// A key pressed by the game types its character as a real key does: H then
// I make the string "hi" and leave i as the last character.
TEST_F(KeyboardOnXvfb, PressedKeysTypeTheirCharacters)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    auto press = [](int vk) {
        return Do("keyboard_key_press", {std::to_string(vk)}) + Do("keyboard_key_release", {std::to_string(vk)});
    };
    std::string step = "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n" +
                       AtStep(2, press(72) + press(73)) +
                       AtStep(4, "    push.v builtin.keyboard_string\n" + Show() +
                                     "    push.v builtin.keyboard_lastchar\n    call.i ord 1\n" + Show() + Do("game_end"));
    WriteGame("header project=TypedKeys window=160x120 version=15 major=2 order=rm_a\ncode Create\n"
              "    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\ncode Step\n" + step +
              "    exit.i\nend\nobject obj_k\nevent obj_k create 0 Create\nevent obj_k step 0 Step\n"
              "room rm_a width=160 height=120 speed=60\ninstance rm_a obj_k 0 0\n");
    std::string cmd = "cd '" + dir + "' && DISPLAY=:" + std::to_string(server.display) +
                      " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir +
                      "/save' timeout 60 '" + KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "hi\n105\n");
}

// Alt+Enter in a game whose options do not switch to full screen on it: the
// Enter key still reaches the game as a press (the game ends on its release;
// a step count ends it should the keys never come).
TEST_F(KeyboardOnXvfb, AltEnterStillPressesEnter)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (scripts/setup.sh installs it)";
    WriteGame("header project=AltEnter display=AltEnter window=160x120 version=15 major=2 order=rm_a\noption flags=0x10\n" +
              CountingObject(600) + "code Pressed\n" + Do("show_debug_message", {"\"enter\""}) + "    exit.i\nend\n"
              "code Released\n" + Do("game_end") + "    exit.i\nend\n"
              "event obj_k keypress 13 Pressed\nevent obj_k keyrelease 13 Released\n"
              "room rm_a width=160 height=120 speed=60\ninstance rm_a obj_k 0 0\n");
    ASSERT_TRUE(RunWithKeys(server, "AltEnter", "keydown alt key Return keyup alt")) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "enter\n");
}

// Control characters reach the game as characters: Enter, Tab, Escape,
// Ctrl+A and Backspace each set keyboard_lastchar (13, 9, 27, 1, 8) while
// keyboard_string ignores all but Backspace, which removes the "c" typed
// before it ("b" stays). Each key's press shows both; End ends the game.
TEST_F(KeyboardOnXvfb, ControlKeysArriveAsCharacters)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (scripts/setup.sh installs it)";
    std::string shown = "    push.v builtin.keyboard_lastchar\n    call.i ord 1\n" + Show() +
                        "    push.v builtin.keyboard_string\n    call.i string_length 1\n" + Show();
    std::string game = "header project=Chars display=Chars window=160x120 version=15 major=2 order=rm_a\n" +
                       CountingObject(1200) + "code Shown\n" + shown + "    exit.i\nend\ncode End\n" + Do("game_end") +
                       "    exit.i\nend\nevent obj_k keypress 35 End\n";
    for (const char* key : {"13", "9", "27", "65", "8"})
        game += std::string("event obj_k keypress ") + key + " Shown\n";
    WriteGame(game + "room rm_a width=160 height=120 speed=60\ninstance rm_a obj_k 0 0\n");
    ASSERT_TRUE(RunWithKeys(server, "Chars", "key --delay 150 b Return Tab Escape ctrl+a c BackSpace End"))
        << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "13\n1\n9\n1\n27\n1\n1\n1\n8\n1\n");
}

}  // namespace
