// The dialogs a player answers, in real windows on Xvfb, driven by xdotool:
// text typed into the input dialog reaches the game, Escape cancels, the
// asynchronous login and text requests deliver their event maps in turn
// while the game runs on, our own file list is answered by keys, the text
// line edits as a desktop field does (selection, clipboard, caret by
// click), and the error dialog fits the screen, takes the keyboard, and
// answers Abort (the files the game left open written), Ignore, Copy and
// Clear.
// KINET_DIALOG_SHOTS=<folder> keeps a screenshot (PNG) of each dialog.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/images/image_write.h"
#include "graphics/xvfb_server.h"
#include "input/host/dialogs.h"
#include "platform/sdl2/error_dialog_form.h"
#include "platform/sdl2/text_dialogs_sdl.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "run/x11_screenshot.h"

using namespace script_lines;

namespace {

// A mapped top-level window by its UTF-8 title (_NET_WM_NAME, which SDL's
// message boxes set and xdotool's name search does not read; "" takes any
// title), through libX11 loaded here; 0 when there is none.
unsigned long FindWindow(const std::string& display, const std::string& title, int width)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return 0;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    auto query = reinterpret_cast<Status (*)(Display*, Window, Window*, Window*, Window**, unsigned*)>(
        dlsym(x11, "XQueryTree"));
    auto atom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(dlsym(x11, "XInternAtom"));
    auto property = reinterpret_cast<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                             unsigned long*, unsigned long*, unsigned char**)>(
        dlsym(x11, "XGetWindowProperty"));
    auto attributes = reinterpret_cast<Status (*)(Display*, Window, XWindowAttributes*)>(
        dlsym(x11, "XGetWindowAttributes"));
    auto release = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
    auto handler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    unsigned long found = 0;
    Display* d = open != nullptr ? open(display.c_str()) : nullptr;
    if (d != nullptr && close != nullptr && query != nullptr && atom != nullptr && property != nullptr &&
        attributes != nullptr && release != nullptr && handler != nullptr) {
        // A window that goes away while it is looked at is an error for the
        // server; by default Xlib would end the test for it.
        XErrorHandler before = handler([](Display*, XErrorEvent*) { return 0; });
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        Atom name = atom(d, "_NET_WM_NAME", False);
        if (query(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count && found == 0; ++i) {
                Atom type;
                int format;
                unsigned long items, after;
                unsigned char* text = nullptr;
                if (property(d, children[i], name, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after,
                             &text) != Success || text == nullptr)
                    continue;
                bool same = title.empty() || std::string(reinterpret_cast<char*>(text), items) == title;
                release(text);
                XWindowAttributes a;
                if (same && attributes(d, children[i], &a) != 0 && a.map_state == IsViewable &&
                    (width == 0 || a.width == width))
                    found = children[i];
            }
            if (children != nullptr)
                release(children);
        }
        handler(before);
    }
    if (d != nullptr)
        close(d);
    dlclose(x11);
    return found;
}

// Binds the keysym `name` to a keycode that has none, for good. xdotool
// types a character missing from the keymap by binding it for the moment and
// undoing that right after; a program that reads the key event later (on a
// busy machine) finds the keycode bound to nothing and the character is lost.
bool BindKeysym(const std::string& display, const char* name)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    auto range = reinterpret_cast<int (*)(Display*, int*, int*)>(dlsym(x11, "XDisplayKeycodes"));
    auto mapping = reinterpret_cast<KeySym* (*)(Display*, KeyCode, int, int*)>(dlsym(x11, "XGetKeyboardMapping"));
    auto change = reinterpret_cast<int (*)(Display*, int, int, KeySym*, int)>(dlsym(x11, "XChangeKeyboardMapping"));
    auto lookup = reinterpret_cast<KeySym (*)(const char*)>(dlsym(x11, "XStringToKeysym"));
    auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(x11, "XSync"));
    auto release = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
    bool bound = false;
    Display* d = open != nullptr ? open(display.c_str()) : nullptr;
    if (d != nullptr && close != nullptr && range != nullptr && mapping != nullptr && change != nullptr &&
        lookup != nullptr && sync != nullptr && release != nullptr) {
        int low = 0, high = 0, per = 0;
        range(d, &low, &high);
        KeySym wanted = lookup(name);
        if (KeySym* map = wanted != NoSymbol ? mapping(d, static_cast<KeyCode>(low), high - low + 1, &per) : nullptr) {
            for (int code = low; code <= high && !bound; ++code) {
                bool unused = true;
                for (int i = 0; i < per; ++i)
                    unused = unused && map[(code - low) * per + i] == NoSymbol;
                if (unused) {
                    KeySym both[2] = {wanted, wanted};
                    change(d, code, 2, both, 1);
                    sync(d, False);
                    bound = true;
                }
            }
            release(map);
        }
    }
    if (d != nullptr)
        close(d);
    dlclose(x11);
    return bound;
}

// The colour (0xRRGGBB) of a pixel of a window, -1 when it cannot be read.
long PixelAt(const std::string& display, unsigned long window, int x, int y)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return -1;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    auto get = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
        dlsym(x11, "XGetImage"));
    auto handler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    long colour = -1;
    Display* d = open != nullptr ? open(display.c_str()) : nullptr;
    if (d != nullptr && close != nullptr && get != nullptr && handler != nullptr) {
        // A window that went away is an error for the server, not the test.
        XErrorHandler before = handler([](Display*, XErrorEvent*) { return 0; });
        if (XImage* image = get(d, window, x, y, 1, 1, AllPlanes, ZPixmap)) {
            colour = static_cast<long>(image->f.get_pixel(image, 0, 0) & 0xFFFFFF);
            image->f.destroy_image(image);
        }
        handler(before);
    }
    if (d != nullptr)
        close(d);
    dlclose(x11);
    return colour;
}

// Writes the whole screen as a PNG file.
bool SaveScreen(const std::string& display, const std::string& path)
{
    Screenshot shot;
    if (!TakeScreenshot(display, &shot))
        return false;
    std::vector<uint8_t> rgba(shot.pixels.size() * 4);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        const uint32_t p = shot.pixels[i];
        rgba[i * 4] = static_cast<uint8_t>(p >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p);
        rgba[i * 4 + 3] = 255;
    }
    std::vector<uint8_t> png;
    if (!Image_EncodePNG(rgba.data(), shot.width, shot.height, &png))
        return false;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return true;
}

// Our dialogs' background and button colours.
constexpr long kDialogBackground = 0xEDEDED, kButtonFace = 0xDCDCDC;

class DialogsOnXvfb : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        // The error dialog is made for a 1024 x 768 screen at least.
        server.screen = "1024x768x24";
        if (!server.Start())
            GTEST_SKIP() << "Xvfb is not available";
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (scripts/setup.sh installs it)";
        // The one character typed that the default keymap lacks.
        ASSERT_TRUE(BindKeysym(Display(), "eacute"));
    }
    void TearDown() override
    {
        if (game > 0) {
            // The whole group: the game and any box process it started.
            kill(-game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        ProgramTest::TearDown();
    }

    // What the run left, for failure messages.
    std::string Left() const { return ReadWholeFile(dir + "/out.txt") + "\n--- stderr:\n" + ReadWholeFile(dir + "/stderr.txt"); }

    std::string Display() const { return ":" + std::to_string(server.display); }

    // Starts game.win in a window; `env` adds assignments.
    void Start(const std::string& env = "")
    {
        std::string cmd = "cd '" + dir + "' && DISPLAY=" + Display() + " SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null " +
                          "ASAN_OPTIONS=detect_leaks=0 TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' " + env +
                          " exec /usr/bin/timeout -k 5 60 '" + KinetProgramPath() +
                          "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        game = fork();
        if (game == 0) {
            // A group of its own, so a run left hanging is ended whole.
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    // The game's exit code (-1 when it did not exit by itself).
    // A run still going after 40 seconds is ended with its group: SDL shows
    // message boxes from a forked process, which can stall for good in a
    // sanitizer build (its allocator is not fork-safe), and the test must
    // not wait on it.
    int Finish()
    {
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 400 && (done = waitpid(game, &status, WNOHANG)) == 0; ++i)
            usleep(100000);
        if (done == 0) {
            kill(-game, SIGKILL);
            waitpid(game, &status, 0);
            status = -1;
        }
        game = -1;
        out = ReadWholeFile(dir + "/out.txt");
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Xdotool(const std::string& args) const
    {
        std::string cmd = "DISPLAY=" + Display() + " xdotool " + args + " 2>/dev/null";
        std::string text;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p) != nullptr)
                text += buffer;
            pclose(p);
        }
        return text;
    }

    // Waits (at most 30 s) for a window titled exactly `title`, `width`
    // pixels wide when given (the game's own window may share the title),
    // other than the window `before` (a dialog just answered may not be
    // gone yet). "" when none came or the game ended.
    std::string Appears(const std::string& title, int width = 0, const std::string& before = "")
    {
        for (int tries = 0; tries < 300; ++tries) {
            unsigned long id = FindWindow(Display(), title, width);
            if (id != 0 && std::to_string(id) != before)
                return std::to_string(id);
            int status;
            if (waitpid(game, &status, WNOHANG) == game) {
                game = -1;
                return "";
            }
            usleep(100000);
        }
        return "";
    }

    // The window that has the keyboard once `id` has it and, for one of
    // our dialogs, is drawn (at most 10 s), else the last one seen.
    std::string FocusSettlesOn(const std::string& id, bool ours = true) const
    {
        std::string focus;
        for (int tries = 0; tries < 100; ++tries) {
            focus = Xdotool("getwindowfocus");
            while (!focus.empty() && focus.back() == '\n')
                focus.pop_back();
            if (focus == id && (!ours || PixelAt(Display(), std::stoul(id), 1, 1) == kDialogBackground))
                break;
            usleep(100000);
        }
        // SDL takes a focus change on X11 only 200 ms after the X server
        // made it; keys typed before then go to the window that had it, and
        // a click then only focuses.
        usleep(400000);
        return focus;
    }

    // Waits for the window as Appears does (a new one, not the dialog this
    // gave last), then gives it the keyboard; `ours` for our own dialogs,
    // not SDL's message boxes.
    std::string Dialog(const std::string& title, int width = 0, bool ours = true)
    {
        std::string name = Appears(title, width, lastDialog);
        if (name.empty())
            return "";
        lastDialog = name;
        Xdotool("windowfocus --sync " + name);
        FocusSettlesOn(name, ours);
        Shot(title);
        return name;
    }

    // A left click at (x, y) of a window.
    void ClickAt(const std::string& window, int x, int y) const
    {
        Xdotool("mousemove --sync --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
                " click 1");
        usleep(200000);
    }

    void Shot(const std::string& title) const
    {
        const char* folder = std::getenv("KINET_DIALOG_SHOTS");
        if (folder == nullptr)
            return;
        std::string name = title;
        for (char& c : name)
            if (c == ' ' || c == '/')
                c = '_';
        SaveScreen(Display(), std::string(folder) + "/" + name + "." + std::to_string(++shots) + ".png");
    }

    void Type(const std::string& text) const { Xdotool("type --delay 40 '" + text + "'"); }
    void Key(const std::string& keys) const { Xdotool("key --delay 40 " + keys); }

    Xvfb server;
    pid_t game = -1;
    std::string lastDialog;
    mutable int shots = 0;
};

// The dialog's width (our own dialogs are all this wide).
constexpr int kDialogWidth = 460;

TEST_F(DialogsOnXvfb, TypedTextReachesTheGameAndEscapeCancels)
{
    // A game in full screen leaves it for the dialog, which could not be
    // seen over it.
    std::string body = Do("window_set_fullscreen", {"1"}) + ShowCall("window_get_fullscreen") +
                       ShowCall("get_string", {"\"Your name?\"", "\"Bo\""}) + ShowCall("window_get_fullscreen") +
                       ShowCall("get_integer", {"\"How many?#(a number)\"", "30"}) +
                       ShowCall("get_string", {"\"Again?\"", "\"kept\""}) + Do("game_end");
    WriteGame(RoomCodeGame("Dlg", body));
    Start();
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << ReadWholeFile(dir + "/stderr.txt");
    Key("End");  // after the selected default
    Type("b Sm\xC3\xA9th");  // UTF-8 through SDL's text input
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    // The default 30 is selected: one Backspace removes it.
    Key("BackSpace BackSpace");
    Type("12abc");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Type("lost");
    Key("Escape");
    ASSERT_EQ(Finish(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\nBob Sm\xC3\xA9th\n0\n12\n\n");
}

TEST_F(DialogsOnXvfb, AsyncLoginAndTextDeliverTheirMapsInTurn)
{
    // Each dialog event prints its map's entries; the step event counts
    // frames, which go on while the dialogs are open.
    std::string show = "    push.s \"%s\"\n    conv.s.v\n    push.v builtin.async_load\n"
                       "    call.i ds_map_find_value 2\n" + Show();
    auto entry = [&show](const std::string& key) {
        std::string lines = show;
        lines.replace(lines.find("%s"), 2, key);
        return lines;
    };
    std::string game =
        "header project=Dlg display=Dlg version=15 major=2 speed=60 order=rm_a\n"
        "code D_Create\n    push.i 0\n    pop.v.i global.frames\n    push.i 0\n    pop.v.i global.events\n" +
        Call("get_login_async", {"\"ann\"", "\"\""}) + "    pop.v.v global.login\n" +
        Call("get_string_async", {"\"Score?\"", "\"\""}) + "    pop.v.v global.text\n" +
        "    exit.i\nend\n"
        "code D_Step\n    push.v global.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frames\n"
        "    exit.i\nend\n"
        "code D_Dialog\n" +
        entry("id") + entry("username") + entry("password") + entry("result") + entry("value") + entry("status") +
        "    push.v global.frames\n    push.i 10\n    conv.i.v\n    set.v.v gt\n    conv.b.v\n" + Show() +
        "    push.v global.events\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.events\n"
        "    push.v global.events\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf more\n"
        "    call.i game_end 0\n    popz.v\nmore:\n    exit.i\nend\n"
        "object obj_d\nevent obj_d create 0 D_Create\nevent obj_d step 0 D_Step\nevent obj_d other 63 D_Dialog\n"
        "room rm_a speed=60\ninstance rm_a obj_d 0 0\n";
    WriteGame(game);
    Start();
    // The game's window comes up with its first frame, after the dialog
    // opened: the keys go to the dialog once both are there.
    ASSERT_NE(Appears("Dlg", 640), "") << Left();
    ASSERT_NE(Dialog("Login", kDialogWidth), "") << Left();
    // The user name comes filled with its default; the password line is next.
    Key("BackSpace BackSpace BackSpace");
    Type("ab");
    Key("Tab");
    Type("c");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Type("12abc");
    Key("Return");
    ASSERT_EQ(Finish(), 0) << ReadWholeFile(dir + "/stderr.txt");
    // Login (request 0): user ab, password c, status 3 (name length + 1);
    // text (request 1): result and value, status 1. Entries a kind lacks
    // read undefined; the last line of each is "frames went on".
    EXPECT_EQ(out,
              "0\nab\nc\nundefined\nundefined\n3\n1\n"
              "1\nundefined\nundefined\n12abc\n12\n1\n1\n")
        << ReadWholeFile(dir + "/stderr.txt");
}

TEST_F(DialogsOnXvfb, OwnFileListIsAnsweredByKeys)
{
    char pattern[] = "/tmp/kinet_files_XXXXXX";
    std::string files = mkdtemp(pattern);
    std::system(("mkdir -p '" + files + "/sub' && printf 'hello from d\\n' > '" + files + "/sub/d.txt' && touch '" +
                 files + "/a.txt' '" + files + "/b.dat' '" + files + "/sub/e.dat'").c_str());
    std::string body = Call("get_open_filename_ext", {"\"Text|*.txt\"", "\"\"", "\"" + files + "\"", "\"Pick a text\""}) +
                       "    pop.v.v global.path\n" + "    push.v global.path\n" + Show() +
                       Call("file_text_open_read", {"global.path"}) + "    pop.v.v global.file\n" +
                       ShowCall("file_text_read_string", {"global.file"}) + Do("game_end");
    WriteGame(RoomCodeGame("Files", body));
    // No chooser program can be found: our own list answers.
    std::system(("mkdir -p '" + dir + "/bin'").c_str());
    Start("PATH='" + dir + "/bin'");
    ASSERT_NE(Dialog("Pick a text", kDialogWidth), "") << ReadWholeFile(dir + "/stderr.txt");
    Type("sub");
    Key("Return");
    // In sub: "..", then d.txt (e.dat does not match the filter).
    Key("Down Down");
    Shot("Pick a text");
    Key("Return");
    int code = Finish();
    std::system(("rm -rf '" + files + "'").c_str());
    ASSERT_EQ(code, 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, files + "/sub/d.txt\nhello from d\n");
}

// The default is selected when the dialog opens, so typing replaces it;
// Ctrl+A selects all again, and Shift with Home selects back to the start.
TEST_F(DialogsOnXvfb, TypingReplacesTheSelectedDefault)
{
    std::string body = ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) +
                       ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) +
                       ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) +
                       ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) + Do("game_end");
    WriteGame(RoomCodeGame("Dlg", body));
    Start();
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Type("Ada");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("End ctrl+a");
    Type("Bo");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("End shift+Home");
    Type("Cy");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("End shift+Left shift+Left");
    Type("ta");
    Key("Return");
    ASSERT_EQ(Finish(), 0) << Left();
    EXPECT_EQ(out, "Ada\nBo\nCy\nkinta\n") << Left();
}

// The text input's edit is read as at most 4,097 UTF-16 units, cut at a
// character start (a pair of units is never split), for the modal and the
// asynchronous forms alike; a default longer than the dialog's buffer comes
// cut at a character start too. Each default is accepted unchanged.
TEST_F(DialogsOnXvfb, TextInputReadsAtMost4097Units)
{
    // get_X(prompt, string_repeat(text, n) + tail), its result left on the stack.
    auto ask = [](const std::string& fn, const std::string& text, int n, const std::string& tail) {
        return Call("string_repeat", {"\"" + text + "\"", std::to_string(n)}) + Push("\"" + tail + "\"") +
               "    add.v.v\n" + Push("\"Long?\"") + "    call.i " + fn + " 2\n";
    };
    auto entry = [](const std::string& key) {
        return "    push.s \"" + key + "\"\n    conv.s.v\n    push.v builtin.async_load\n    call.i ds_map_find_value 2\n";
    };
    const std::string euro = "\xE2\x82\xAC", pair = "\xF0\x9F\x98\x80";
    std::string game =
        "header project=Long display=Long version=15 major=2 speed=60 order=rm_a\n"
        "code D_Create\n    push.i 0\n    pop.v.i global.events\n" +
        ask("get_string", "a", 9000, "") + "    call.i string_length 1\n" + Show() +
        ask("get_string", euro, 4097, "") + "    call.i string_byte_length 1\n" + Show() +
        ask("get_integer", "0", 4097, "7") + Show() +
        ask("get_string_async", "a", 4096, pair) + "    popz.v\n" +
        ask("get_integer_async", "0", 4097, "7") + "    popz.v\n" +
        "    exit.i\nend\n"
        "code D_Dialog\n" + entry("result") + "    call.i string_length 1\n" + Show() + entry("value") + Show() +
        "    push.v global.events\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.events\n"
        "    push.v global.events\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf more\n"
        "    call.i game_end 0\n    popz.v\nmore:\n    exit.i\nend\n"
        "object obj_d\nevent obj_d create 0 D_Create\nevent obj_d other 63 D_Dialog\n"
        "room rm_a speed=60\ninstance rm_a obj_d 0 0\n";
    WriteGame(game);
    Start();
    for (int modal = 0; modal < 3; ++modal) {
        ASSERT_NE(Dialog("Long", kDialogWidth), "") << Left();
        Key("Return");
    }
    // The asynchronous ones: keys go to them once the game's window is up.
    ASSERT_NE(Appears("Long", 640), "") << Left();
    for (int queued = 0; queued < 2; ++queued) {
        ASSERT_NE(Dialog("Long", kDialogWidth), "") << Left();
        Key("Return");
    }
    ASSERT_EQ(Finish(), 0) << Left();
    // 4,097 of 9,000; 2,731 whole characters of 3 bytes in the 8,194-byte
    // buffer; the 7 past the limit is not read; 4,096 and not half a pair.
    EXPECT_EQ(out, "4097\n8193\n0\n4096\n0\n4097\n0\n") << Left();
}

// Ctrl+V pastes what the clipboard holds, Ctrl+X and Ctrl+C put the
// selection there (the game reads it after the dialog).
TEST_F(DialogsOnXvfb, PasteCutAndCopyGoThroughTheClipboard)
{
    std::string body = Do("clipboard_set_text", {"\"pasted\""}) + ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) +
                       ShowCall("get_string", {"\"Name?\"", "\"kinet\""}) + ShowCall("clipboard_get_text") +
                       ShowCall("get_string", {"\"Name?\"", "\"keep\""}) + ShowCall("clipboard_get_text") +
                       Do("game_end");
    WriteGame(RoomCodeGame("Dlg", body));
    Start();
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("ctrl+v");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("End shift+Left shift+Left ctrl+x");
    Key("Return");
    ASSERT_NE(Dialog("Dlg", kDialogWidth), "") << Left();
    Key("ctrl+c End");
    Type("!");
    Key("Return");
    ASSERT_EQ(Finish(), 0) << Left();
    EXPECT_EQ(out, "pasted\nkin\net\nkeep!\nkeep\n");
}

// A click in the line puts the caret at the character boundary nearest to
// it: typing goes in there.
TEST_F(DialogsOnXvfb, ClickPlacesTheCaret)
{
    if (!DialogFont_Load())
        GTEST_SKIP() << "the dialog font is not installed";
    std::string body = ShowCall("get_string", {"\"Where?\"", "\"kinet\""}) + Do("game_end");
    WriteGame(RoomCodeGame("Dlg", body));
    Start();
    std::string window = Dialog("Dlg", kDialogWidth);
    ASSERT_NE(window, "") << Left();
    // Where the line is, as the dialog lays itself out.
    DialogRequest request;
    request.kind = DIALOG_INPUT;
    request.prompt = "Where?";
    std::unique_ptr<DialogForm> form = TextDialog_Form(request);
    form->Layout();
    const DialogRect& box = form->FieldBox(0);
    ClickAt(window, box.x + 4 + DialogFont_Width("kin"), box.y + box.h / 2);
    Type("X");
    Shot("Dlg");
    Key("Return");
    ASSERT_EQ(Finish(), 0) << Left();
    EXPECT_EQ(out, "kinXet\n") << Left();
}

// The error dialog comes up within a 1024 x 768 screen with the keyboard
// (no window manager gives it, nobody clicks): Escape ignores, the game
// goes on; Enter aborts and ends it, failing (exit code 1).
TEST_F(DialogsOnXvfb, ErrorDialogFitsTheScreenAndTakesTheKeyboard)
{
    std::string game = "header project=Errs version=15 major=2 speed=60 order=rm_a\n"
                       "code E_Create\n" +
                       Do("show_error", {"\"first problem\"", "0"}) + ShowCall("string", {"\"after ignore\""}) +
                       Do("show_error", {"\"second problem\"", "0"}) +
                       "    exit.i\nend\n"
                       "code E_Step\n" +
                       ShowCall("string", {"\"step\""}) + Do("game_end") +
                       "    exit.i\nend\n"
                       "object obj_e\nevent obj_e create 0 E_Create\nevent obj_e step 0 E_Step\n"
                       "room rm_a speed=60\ninstance rm_a obj_e 0 0\n";
    WriteGame(game);
    Start();
    std::string window = Appears("Code Error");
    ASSERT_NE(window, "") << Left();
    EXPECT_EQ(FocusSettlesOn(window), window);
    Shot("Code Error");
    std::string geometry = Xdotool("getwindowgeometry " + window);
    int x = -1, y = -1, w = 0, h = 0;
    size_t at = geometry.find("Position: "), size = geometry.find("Geometry: ");
    ASSERT_TRUE(at != std::string::npos && size != std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y), 2) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + size, "Geometry: %dx%d", &w, &h), 2) << geometry;
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768) << geometry;
    // An error that allows going on has its Ignore button.
    ErrorDialogForm layout("", true);
    layout.Layout(1024, 768);
    DialogRect ignore = layout.ButtonBox("Ignore");
    EXPECT_EQ(PixelAt(Display(), std::stoul(window), ignore.x + 3, ignore.y + 3), kButtonFace);
    Key("Escape");  // Ignore
    window = Appears("Code Error", 0, window);
    ASSERT_NE(window, "") << Left();
    EXPECT_EQ(FocusSettlesOn(window), window);
    Key("Return");  // Abort
    EXPECT_EQ(Finish(), 1) << Left();
    out = WithoutErrorReports(out);
    EXPECT_EQ(out, "after ignore\n");
}

// The report's rule of 92 number signs stays on its own line at the
// dialog's size: it reaches the text area's right edge, and the line under
// it (the report's first line, a few words) leaves the rest of the width
// blank, where a wrapped rule would go on.
TEST_F(DialogsOnXvfb, ErrorDialogKeepsTheRuleOnOneLine)
{
    if (!DialogFont_Load())
        GTEST_SKIP() << "the dialog font is not installed";
    WriteGame(RoomCodeGame("Errs", Do("show_error", {"\"ruled problem\"", "0"}) + Do("game_end")));
    Start();
    std::string window = Appears("Code Error");
    ASSERT_NE(window, "") << Left();
    FocusSettlesOn(window);
    Shot("Code Error");
    std::string geometry = Xdotool("getwindowgeometry " + window);
    int x = -1, y = -1;
    size_t at = geometry.find("Position: ");
    ASSERT_NE(at, std::string::npos) << geometry;
    ASSERT_EQ(std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y), 2) << geometry;
    Screenshot shot;
    ASSERT_TRUE(TakeScreenshot(Display(), &shot));
    Key("Escape");
    EXPECT_EQ(Finish(), 0) << Left();

    ErrorDialogForm layout("", true);
    layout.Layout(1024, 768);
    const DialogRect area = layout.Area().Box();
    // The text starts 5 pixels in and 3 down; the scroll bar takes the
    // right 14 and 5 more are kept clear.
    const int left = x + area.x + 5, right = x + area.x + area.w - 14 - 10, top = y + area.y + 3;
    const int line = DialogFont_LineHeight();
    auto inked = [&](int row, int from, int to) {
        int n = 0;
        for (int py = top + row * line; py < top + (row + 1) * line; ++py)
            for (int px = from; px < to; ++px)
                n += (shot.At(px, py) & 0xFF) < 0x80;
        return n;
    };
    // Rows: an empty line, the underscores, the rule, the report's header.
    EXPECT_GT(inked(2, right - 40, right), 0) << "the rule does not reach the right edge";
    EXPECT_EQ(inked(3, left + 200, right), 0) << "the rule wraps onto the next line";
}

// Copy puts the report on the clipboard; after Clear the text is gone and
// Copy puts nothing there; Ctrl+A and Ctrl+C copy the selected report.
TEST_F(DialogsOnXvfb, ErrorDialogCopyAndClear)
{
    auto count = [](const std::string& what) {
        return ShowCall("string_count", {"\"" + what + "\"", "global.clip"});
    };
    std::string read = Call("clipboard_get_text") + "    pop.v.v global.clip\n";
    std::string body = Do("show_error", {"\"copy me\"", "0"}) + read + count("#") + count("copy me") +
                       Do("clipboard_set_text", {"\"before\""}) + Do("show_error", {"\"clear me\"", "0"}) +
                       ShowCall("clipboard_get_text") + Do("show_error", {"\"select me\"", "0"}) + read +
                       count("select me") + Do("game_end");
    WriteGame(RoomCodeGame("Errs", body));
    Start();
    ErrorDialogForm layout("", true);
    layout.Layout(1024, 768);
    auto press = [&](const std::string& window, const std::string& button) {
        DialogRect b = layout.ButtonBox(button);
        ClickAt(window, b.x + b.w / 2, b.y + b.h / 2);
    };
    std::string window = Appears("Code Error");
    ASSERT_NE(window, "") << Left();
    FocusSettlesOn(window);
    press(window, "Copy");
    Key("Escape");
    window = Appears("Code Error", 0, window);
    ASSERT_NE(window, "") << Left();
    FocusSettlesOn(window);
    press(window, "Clear");
    Shot("Code Error");
    press(window, "Copy");
    Key("Escape");
    window = Appears("Code Error", 0, window);
    ASSERT_NE(window, "") << Left();
    FocusSettlesOn(window);
    Key("ctrl+a");
    Shot("Code Error");
    Key("ctrl+c Escape");
    ASSERT_EQ(Finish(), 0) << Left();
    // The report's two lines of 92 number signs, and its text.
    EXPECT_EQ(WithoutErrorReports(out), "184\n1\nbefore\n1\n");
}

// A fatal error's dialog has no Ignore: a click where Ignore would be does
// nothing, and Escape aborts (the game ends after its creation code).
TEST_F(DialogsOnXvfb, FatalErrorDialogHasNoIgnore)
{
    std::string body = Do("show_error", {"\"fatal problem\"", "1"});
    WriteGame(RoomCodeGame("Errs", body));
    Start();
    std::string window = Appears("Code Error");
    ASSERT_NE(window, "") << Left();
    FocusSettlesOn(window);
    ErrorDialogForm withIgnore("", true);
    withIgnore.Layout(1024, 768);
    DialogRect ignore = withIgnore.ButtonBox("Ignore");
    EXPECT_EQ(PixelAt(Display(), std::stoul(window), ignore.x + 3, ignore.y + 3), kDialogBackground);
    ClickAt(window, ignore.x + ignore.w / 2, ignore.y + ignore.h / 2);
    Shot("Code Error");
    EXPECT_EQ(Appears("Code Error"), window) << "the dialog went away";
    Key("Escape");
    EXPECT_NE(Finish(), -1) << Left();
}

// A fatal script error in a game that drew with a sprite, a background and
// a font from files and a surface: Abort on its dialog ends the process
// with the report's code (-1), and nothing crashes or hangs on the way out.
TEST_F(DialogsOnXvfb, AbortAfterDrawingWithResourcesEndsTheProcess)
{
    WriteSolidPng("ship.png", 16, 0xFF2080FFu);
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    std::string create = Call("sprite_add", {"\"ship.png\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" +
                         Call("background_add", {"\"ship.png\"", "0", "0"}) + "    pop.v.v self.bg\n" +
                         Call("font_add", {"\"DejaVuSans.ttf\"", "12", "0", "0", "32", "128"}) +
                         "    pop.v.v self.fnt\n" + Call("surface_create", {"32", "32"}) + "    pop.v.v self.surf\n" +
                         "    push.i 0\n    pop.v.i self.frames\n";
    std::string draw = Do("draw_sprite", {"self.spr", "0", "10", "10"}) +
                       Do("draw_background", {"self.bg", "40", "10"}) + Do("draw_set_font", {"self.fnt"}) +
                       Do("draw_text", {"70", "10", "\"text\""}) + Do("draw_surface", {"self.surf", "100", "10"});
    WriteGame(DrawEventGame("Errs", 2, create, draw, OnCall(3, "    push.v self.never_set\n    popz.v\n")));
    Start();
    ASSERT_NE(Dialog("Code Error"), "") << Left();
    Key("Return");  // Abort
    EXPECT_EQ(Finish(), 255) << Left();
    EXPECT_NE(out.find("ERROR!!! ::"), std::string::npos) << Left();
    EXPECT_EQ(ReadWholeFile(dir + "/stderr.txt").find("Fatal signal"), std::string::npos) << Left();
}

// Abort on a fatal error's dialog ends the process with the log the game
// left open written to the save folder.
TEST_F(DialogsOnXvfb, AbortWritesTheFilesTheGameLeftOpen)
{
    WriteGame(RoomCodeGame("Errs", Call("file_text_open_write", {"\"log.txt\""}) + "    pop.v.v global.log\n" +
                                       Do("file_text_write_string", {"global.log", "\"before the error\""}) +
                                       "    push.v self.never_set\n    popz.v\n"));
    Start();
    ASSERT_NE(Dialog("Code Error"), "") << Left();
    Key("Return");  // Abort
    EXPECT_EQ(Finish(), 255) << Left();
    EXPECT_EQ(ReadWholeFile(dir + "/save/Errs/log.txt"), "before the error") << Left();
}

// A stop signal (SIGTERM) ends a run whose failure box nobody answers: SDL
// shows the box from a forked process and waits for it, which the signal
// ends; the text then goes to standard error.
TEST_F(DialogsOnXvfb, StopSignalEndsARunWaitingOnItsFailureBox)
{
    std::ofstream(dir + "/game.win") << "not a game package";
    Start();
    ASSERT_NE(Dialog("", 0, false), "") << Left();
    // To the program itself: `timeout` would pass it on to the whole group.
    pid_t program = 0;
    std::ifstream("/proc/" + std::to_string(game) + "/task/" + std::to_string(game) + "/children") >> program;
    ASSERT_GT(program, 0);
    kill(program, SIGTERM);
    int status = 0;
    pid_t done = 0;
    for (int i = 0; i < 200 && (done = waitpid(game, &status, WNOHANG)) == 0; ++i)
        usleep(100000);
    ASSERT_EQ(done, game) << "still running 20 s after SIGTERM\n" << Left();
    game = -1;
    EXPECT_EQ(FindWindow(Display(), "", 0), 0u) << "the box is still shown";
    EXPECT_NE(ReadWholeFile(dir + "/stderr.txt"), "") << "the failure text";
}

}  // namespace

namespace {

// A game that runs out of memory in a window shows the "Out of Memory!" box
// before the process ends with -1.
TEST_F(DialogsOnXvfb, OutOfMemoryShowsItsBox)
{
    WriteGame(RoomCodeGame("Oom", Do("buffer_create", {"2147483647", "0", "1"}) + ShowCall("string", {"\"survived\""})));
    Start();
    ASSERT_NE(Dialog("Fatal Memory Error", 0, false), "") << Left();
    Key("Return");
    EXPECT_EQ(Finish(), 255) << Left();
    EXPECT_EQ(out.find("survived"), std::string::npos) << out;
    EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find("Out of Memory allocating 2147483648 bytes"), std::string::npos);
}

}  // namespace
