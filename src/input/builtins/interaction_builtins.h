// The interaction family ahead of its keyboard, mouse and joystick rows:
// splash settings, messages and questions, text and number input, the
// high-score table's built-ins, the message styling stubs and the file-name
// dialogs.
#pragma once

#include <cstdint>
#include <string>

/// The high-score table and text drawing, which live above this layer.
struct InteractionHooks {
    void (*highScoreClear)() = nullptr;
    void (*highScoreAdd)(const char* name, int32_t score) = nullptr;
    int32_t (*highScoreValue)(int32_t row) = nullptr;
    std::string (*highScoreName)(int32_t row) = nullptr;
    void (*highScoreSetDefaultName)(const char* name) = nullptr;
    /// Draws a text with the current text settings; null draws nothing.
    void (*drawText)(double x, double y, const char* text) = nullptr;
    double (*textWidth)(const char* text) = nullptr;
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

/// Registers the 65 rows from splash_set_caption to get_directory_alt.
void Input_RegisterInteractionFunctions();
