// Desktop display queries through the platform, mode choice and the
// manual-clear decision.
#include "graphics/display_modes.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/console.h"
#include "graphics/display_state.h"

namespace {
bool s_vectorAA = false;
float s_vectorAALevel = 1.0f;
}  // namespace

int Display_GetWidth()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.screenWidth != nullptr ? p.screenWidth() : 640;
}

int Display_GetHeight()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.screenHeight != nullptr ? p.screenHeight() : 480;
}

int Display_GetColourDepth()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.colourDepth();
}

int Display_GetFrequency()
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.frequency();
}

bool Display_SetMode(int width, int height, int frequency, int bits)
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.setMode(width, height, frequency, bits, false);
}

bool Display_TestMode(int width, int height, int frequency, int bits)
{
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    return p.setMode(width, height, frequency, bits, true);
}

int Display_GetCursorX()
{
    // The platform may leave both values untouched, so they start at 0 and that is the answer
    // without a window.
    int x = 0, y = 0;
    GR_GetDisplayPlatform().getCursor(&x, &y);
    return x;
}

int Display_GetCursorY()
{
    int x = 0, y = 0;
    GR_GetDisplayPlatform().getCursor(&x, &y);
    return y;
}

void Display_SetCursorPos(int x, int y)
{
    // An inactive window must not pull the pointer away from the program the user is working in.
    if (GR_Display().windowActive)
        GR_GetDisplayPlatform().setCursor(x, y);
}

DisplayModeEntry Render_ChooseDisplayMode(const std::vector<DisplayModeEntry>& modes, int width, int height)
{
    // Stays all zero when the list is empty, and is returned that way.
    DisplayModeEntry choice{};
    bool found = false;
    long long bestH = 999999999, bestW = 999999999;
    for (const DisplayModeEntry& m : modes) {
        if (m.height < height || m.width < width)
            continue;
        long long eh = m.height - height, ew = m.width - width;
        // Both excesses must shrink. For 1000 x 700, 1024 x 768 (24 and 68 over) replaces 1280 x
        // 1024, but 1280 x 720 does not replace it, being 280 too wide. Among modes of equal size
        // the first one listed stays.
        if (eh < bestH && ew < bestW) {
            bestH = eh;
            bestW = ew;
            choice = m;
            found = true;
        }
    }
    if (found || modes.empty())
        return choice;
    double best = 99999999.0;
    double area = static_cast<double>(width) * height;
    for (const DisplayModeEntry& m : modes) {
        // Reached when no mode is big enough. For 1600 x 1200, 1280 x 1024 has 0.68 of the area
        // and scores 0.32, ahead of 1024 x 768 at 0.59.
        double d = std::fabs(1.0 - (static_cast<double>(m.width) * m.height) / area);
        if (d < best) {
            best = d;
            choice = m;
            // Modes of the same size score exactly alike. A 32-bit mode then replaces one of
            // another depth, or a 32-bit one further from 60 Hz: 60 Hz beats 75 Hz.
            found = true;
        } else if (d == best && found && m.bits == 32 &&
                   (choice.bits != 32 || std::abs(60 - choice.refresh) > std::abs(60 - m.refresh))) {
            choice = m;
        }
    }
    return choice;
}

bool Render_CheckManualClear(const char* description, bool forced, bool vanilla)
{
    DisplayState& d = GR_Display();
    if (!vanilla && description != nullptr) {
        std::string lower = description;
        // Lower case makes the search match any spelling. The cast to unsigned char is needed
        // because tolower is undefined for negative values other than EOF.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find("intel") != std::string::npos) {
            d.manualClears = d.batchingQuirk = true;
            DebugConsole->Output("Switching to manual clears\n");
        }
    }
    // Works with detection off too. Nothing here sets the flags back to false, so once on they
    // stay on through later calls.
    if (forced)
        d.manualClears = d.batchingQuirk = true;
    return d.manualClears;
}

bool Display_GetVectorAA()
{
    return s_vectorAA;
}

void Display_SetVectorAA(bool on)
{
    s_vectorAA = on;
}

float Display_GetVectorAALevel()
{
    return s_vectorAALevel;
}

void Display_SetVectorAALevel(double level)
{
    // Held to the range 0 to 1: 1.7 is stored as 1 and -0.5 as 0.
    s_vectorAALevel = static_cast<float>(level < 0.0 ? 0.0 : level > 1.0 ? 1.0 : level);
}
