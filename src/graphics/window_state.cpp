// Window state and the thin calls into the platform's window.
#include "graphics/window_state.h"

#include "base/game_header.h"
#include "base/game_options.h"
#include "graphics/display_state.h"

namespace {

// Remembers the window's caption, cursor number, colour and size limits in file-level variables
// and passes changes to the platform through the table from GR_GetDisplayPlatform. Size and
// full-screen requests are not sent to the platform here; they are written into the shared
// DisplayState together with a countdown. Position and client size are asked of the platform on
// each call, and centring and mouse placement are built on those reads.
std::string s_caption;
int s_cursor = 0;
uint32_t s_colour = 0xFF000000u;
// A limit that was not set goes to the platform as -1, because ApplyLimits sends all four
// together.
int s_minWidth = -1, s_maxWidth = -1, s_minHeight = -1, s_maxHeight = -1;

// Standard cursors by the platform's numbering: 0 arrow, 1 beam, 2 wait,
// 3 cross, 4 arrow with wait, 5 size nw-se, 6 size ne-sw, 7 size we,
// 8 size ns, 9 size all, 10 no, 11 hand; -1 none.
int CursorShape(int c)
{
    // For example -21 gives 11, the hand, and -15 has no case and falls to 10. GR_Window_SetCursor
    // lets only -22 to 0 through, so other numbers do not reach the default.
    switch (c) {
    case 0: case -2: case -10: case -20: return 0;
    case -1: case -5: return -1;
    case -3: return 3;
    case -4: return 1;
    case -6: return 6;
    case -7: return 8;
    case -8: return 5;
    case -9: return 7;
    case -11: return 2;
    case -12: case -21: return 11;
    case -19: return 4;
    case -22: return 9;
    default: return 10;  // -13 .. -18
    }
}

// The platform takes both minimums first and then both maximums, which is not the order of the
// declaration above.
void ApplyLimits()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.setSizeLimits(s_minWidth, s_minHeight, s_maxWidth, s_maxHeight);
}

}  // namespace

void GR_Window_SetCaption(const char* text)
{
    // The text is copied before the platform sees it, so the pointer passed on belongs to
    // s_caption and does not depend on the caller's buffer.
    s_caption = text != nullptr ? text : "";
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.setCaption(s_caption.c_str());
}

const std::string& GR_Window_GetCaption() { return s_caption; }

// The system cursor shows over the window only when the game's options
// show it; otherwise the window has none, whatever the game selects.
void GR_Window_SetCursor(int c)
{
    // Stored before the range test: a number outside -22 to 0 is still returned by
    // GR_Window_GetCursor, while the system cursor stays as it was.
    s_cursor = c;
    if (c < -22 || c > 0)
        return;
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.setCursorShape(Game_Options().showCursor ? CursorShape(c) : -1);
}

void GR_Window_InitCursor(uint32_t infoFlags)
{
    GR_Window_SetCursor((infoFlags & HEADER_SHOW_CURSOR) != 0 && Game_Options().showCursor ? 0 : -1);
}

void GR_Window_ApplyCursor() { GR_Window_SetCursor(Game_Options().showCursor ? 0 : -1); }

int GR_Window_GetCursor() { return s_cursor; }

// The top byte becomes FF whatever c holds there: 0x0000FF is stored as 0xFF0000FF, and
// GR_Window_GetColour masks it back to 0x0000FF.
void GR_Window_SetColour(int c) { s_colour = 0xFF000000u | static_cast<uint32_t>(c); }

int GR_Window_GetColour() { return static_cast<int>(s_colour & 0xFFFFFF); }

uint32_t GR_Window_GetClearColour() { return s_colour; }

void GR_Window_SetMinWidth(int v) { s_minWidth = v; ApplyLimits(); }
void GR_Window_SetMaxWidth(int v) { s_maxWidth = v; ApplyLimits(); }
void GR_Window_SetMinHeight(int v) { s_minHeight = v; ApplyLimits(); }
void GR_Window_SetMaxHeight(int v) { s_maxHeight = v; ApplyLimits(); }

void GR_Window_SetFullscreen(bool on)
{
    DisplayState& d = GR_Display();
    // Without this return a second "on" call would overwrite the saved size with the size used in
    // full screen.
    if (d.fullscreen == on)
        return;
    if (on) {
        d.savedFullWidth = d.backWidth;
        d.savedFullHeight = d.backHeight;
    } else if (d.savedFullWidth > 0) {
        // Leaving full screen brings back the size saved on entry; with nothing saved the present
        // back size stays.
        d.backWidth = d.savedFullWidth;
        d.backHeight = d.savedFullHeight;
    }
    d.fullscreen = on;
    d.resizeCountdown = 1;
}

bool GR_Window_GetFullscreen() { return GR_Display().fullscreen; }

void GR_Window_SetPosition(int x, int y)
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.setPosition(x, y);
}

void GR_Window_SetSize(int w, int h)
{
    // A zero or negative side drops the whole request, so the pending size keeps its earlier
    // value.
    if (w <= 0 || h <= 0)
        return;
    DisplayState& d = GR_Display();
    d.pendingWidth = w;
    d.pendingHeight = h;
    // The pending size is already recorded here; an unchanged size or full screen only skips the
    // countdown.
    if ((w == d.clientWidth && h == d.clientHeight) || d.fullscreen)
        return;
    // Repeated calls restart the wait: 4 goes back to 10. A 1, as set by a full-screen change,
    // stays 1 so that change is not delayed, and 25 stays 25.
    if (d.resizeCountdown != 1 && d.resizeCountdown <= 10)
        d.resizeCountdown = 10;
}

void GR_Window_SetRectangle(int x, int y, int w, int h)
{
    GR_Window_SetPosition(x, y);
    GR_Window_SetSize(w, h);
    // Set even when GR_Window_SetSize ignored the size; GR_Window_SetPosition alone does not set
    // it.
    GR_Display().windowMoved = true;
}

void GR_Window_Center()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    int sw = p.screenWidth != nullptr ? p.screenWidth() : 640;
    int sh = p.screenHeight != nullptr ? p.screenHeight() : 480;
    // A client 800 wide on a screen of 1920 goes to x = 560. A client wider than the screen gets a
    // negative x.
    GR_Window_SetPosition((sw - GR_Window_GetClientWidth()) / 2, (sh - GR_Window_GetClientHeight()) / 2);
}

namespace {

// Zeroes both outputs first, since the getters pass uninitialised variables and the platform may
// leave them alone.
void Position(int* x, int* y)
{
    *x = *y = 0;
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.getPosition(x, y);
}

// Starts from the size in DisplayState, which stands if the platform writes nothing.
void ClientSize(int* w, int* h)
{
    *w = GR_Display().clientWidth;
    *h = GR_Display().clientHeight;
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    p.getClientSize(w, h);
}

}  // namespace

int GR_Window_GetX()
{
    int x, y;
    Position(&x, &y);
    return x;
}

int GR_Window_GetY()
{
    int x, y;
    Position(&x, &y);
    return y;
}

int GR_Window_GetClientWidth()
{
    int w, h;
    ClientSize(&w, &h);
    return w;
}

int GR_Window_GetClientHeight()
{
    int w, h;
    ClientSize(&w, &h);
    return h;
}

int GR_Window_GetWindowedWidth() { return GR_Display().windowedWidth; }
int GR_Window_GetWindowedHeight() { return GR_Display().windowedHeight; }

std::vector<double> GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2)
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    double right = p.screenWidth != nullptr ? p.screenWidth() : 640;
    double bottom = p.screenHeight != nullptr ? p.screenHeight() : 480;
    std::vector<double> out(8, 0.0);
    // A rectangle that only touches a screen edge counts as outside, and its four clipped values
    // stay 0.
    if (!(x2 <= 0 || right <= x1 || y2 <= 0 || bottom <= y1)) {
        // On a 1920 by 1080 screen, (-50, 100, 700, 2000) becomes (0, 100, 700, 1080).
        out[0] = x1 > 0 ? x1 : 0;
        out[1] = y1 > 0 ? y1 : 0;
        out[2] = x2 < right ? x2 : right;
        out[3] = y2 < bottom ? y2 : bottom;
    }
    // Slots 4 and 5, the area's left and top, keep the 0 they were filled with.
    out[6] = right;
    out[7] = bottom;
    return out;
}

void GR_Window_SetMousePosition(int x, int y)
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    if (!GR_Display().windowActive)
        return;
    // Turns window coordinates into screen coordinates: with the window at x = 100, an x of 20
    // becomes 120.
    p.setCursor(GR_Window_GetX() + x, GR_Window_GetY() + y);
}

// Changes the stored values without calling the platform; the next limit setter sends the reset
// values along with its own.
void GR_Window_ResetState()
{
    s_cursor = 0;
    s_colour = 0xFF000000u;
    s_minWidth = s_maxWidth = s_minHeight = s_maxHeight = -1;
}
