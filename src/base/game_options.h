// The OPTN game options: switches, a few numbers and the game constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"

struct GameConstant {
    std::string name;
    bool hasValue = false;
    std::string value;
};

struct GameOptions {
    bool fullScreen = false;
    bool switch1 = false;
    bool newAudio = false;          // kept across loads
    bool switch3 = false;
    bool showCursor = true;
    int32_t scale = 100;
    bool switch5 = false;
    bool switch6 = false;
    int32_t windowColour = 0xFFFFFF;
    bool setDisplayMode = false;
    int32_t colourDepthCode = 0;
    int32_t resolutionCode = 0;
    int32_t refreshRateCode = 0;
    bool switch8 = false;
    int32_t numberA = 0;
    bool altEnterFullScreen = true;
    bool switches10to14[5] = {true, true, true, true, true};
    int32_t numberB = 0;
    bool freezeOnLostFocus = false;
    bool switch16 = true;
    uint32_t offsetC = 0;           // kept as a file offset; never dereferenced
    bool switch17 = false;
    int32_t numberD = 255;
    bool switch18 = true;
    bool switch20 = false;
    bool allErrorsFatal = false;
    bool uninitialisedAreErrors = false;
    bool switch23 = false;          // kept across loads
    bool switch24 = false;          // kept across loads
    bool switch25 = false;          // kept across loads
    bool rtreeCollisions = false;   // kept across loads
    bool displayErrors = true;
    std::vector<GameConstant> constants;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
};

GameOptions& Game_Options();

/// Defaults of every option that a load resets; empties the constants.
void Options_Init();
/// Bytes the OPTN payload must hold; false when even the layout word is missing.
bool Options_NeededSize(const ByteView& image, uint32_t payload, uint32_t length, uint64_t* needed);
/// Reads the payload; false only for a new layout whose layout number is not 2.
/// `formatVersion` is the header's; `inAWindow` forces full screen off.
bool Options_Load(const ByteView& image, uint32_t payload, uint8_t formatVersion, bool inAWindow);

/// What the options reader tells the renderer, which installs it.
struct OptionsHooks {
    static constexpr const char* kName = "options";
    /// Receives the window colour the moment it is read; the null row (no
    /// renderer) sends it nowhere.
    void (*windowColour)(int32_t colour) = [](int32_t) {};
};
extern OptionsHooks g_OptionsHooks;
