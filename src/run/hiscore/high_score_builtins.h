// The high-score built-ins of the Interaction family: the table itself, the
// display settings of the table dialog (which this platform never shows) and
// draw_highscore, which draws through the text hooks below.
#pragma once

#include <cstdint>
#include <string>

/// Text drawing for draw_highscore, installed by the text renderer; while
/// they are null draw_highscore draws nothing.
struct HighScoreTextHooks {
    void (*draw)(double x, double y, const char* text) = nullptr;
    double (*width)(const char* text) = nullptr;
};
HighScoreTextHooks& HighScore_TextHooks();

/// What the table dialog would be shown with.
struct HighScoreDisplay {
    int32_t background = -1;
    bool border = true;
    int32_t newColour = 0xFF0000;
    int32_t otherColour = 0x000000;
    std::string fontName = "Times New Roman";
    int32_t fontSize = 10;
    int32_t fontStyle = 0;
    std::string caption = "Top Ten Players";
    std::string nobody = "<nobody>";
    std::string escapeHint = "press <Escape> to close";
};
HighScoreDisplay& HighScore_Display();

/// Registers the family's high-score rows (at their place in the family).
void HighScore_RegisterFunctions();
