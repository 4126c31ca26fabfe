// The interaction family ahead of its keyboard, mouse and joystick rows:
// splash settings, messages and questions, text and number input, the
// high-score table's built-ins, the message styling stubs and the file-name
// dialogs.
#pragma once

#include <cstdint>
#include <string>

/// The high-score table and text drawing, which live above this layer. The
/// null row is an empty table that keeps nothing and draws nothing.
struct InteractionHooks {
    static constexpr const char* kName = "interaction";
    void (*highScoreClear)() = [] {};
    void (*highScoreAdd)(const char* name, int32_t score) = [](const char*, int32_t) {};
    int32_t (*highScoreValue)(int32_t row) = [](int32_t) { return 0; };
    std::string (*highScoreName)(int32_t row) = [](int32_t) { return std::string(); };
    void (*highScoreSetDefaultName)(const char* name) = [](const char*) {};
    /// Draws a text with the current text settings.
    void (*drawText)(double x, double y, const char* text) = [](double, double, const char*) {};
    double (*textWidth)(const char* text) = [](const char*) { return 0.0; };
};
InteractionHooks& Interaction_Hooks();

/// The splash settings, stored and read by nothing on this platform.
struct SplashSettings {
    std::string caption;
    int32_t fullscreen = 0, width = 0, height = 0, adapt = 0, border = 0, top = 0, colour = 0, main = 0;
    double scale = 0;
    int32_t cursor = 0, interrupt = 0, stopKey = 0, stopMouse = 0;
};
const SplashSettings& Interaction_Splash();

/// The caption of every dialog: the game's display name at registration.
const std::string& Interaction_Caption();
void Interaction_SetCaption(const char* caption);

/// What show_image and show_video do here: the full-screen choice is kept
/// and nothing plays; input is cleared as after a splash.
void Interaction_ShowMedia(int32_t fullscreen);
/// Draws the ten rows of the high-score table between x1 and x2, from y1
/// down in steps of a tenth of (y2 - y1).
void Interaction_DrawHighscore(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

/// Registers the 65 rows from splash_set_caption to get_directory_alt.
void Input_RegisterInteractionFunctions();
