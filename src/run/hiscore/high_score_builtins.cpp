// highscore_* and draw_highscore.
#include "run/hiscore/high_score_builtins.h"

#include <cstdio>

#include "run/hiscore/high_score.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/function_registry.h"

namespace {

// Offers the high-score table to scripts and converts their arguments. Names and scores go on to
// the HighScore functions, which hold the table, while the functions for its look fill the shared
// s_display record. draw_highscore paints the rows through the function pointers in s_text, which
// other code sets by way of HighScore_TextHooks.
HighScoreTextHooks s_text;
HighScoreDisplay s_display;

std::string Text(const RValue* args, int index)
{
    const char* text = QVGetString(args, index);
    // A null text becomes empty, since a std::string must not be built from a null pointer.
    return text != nullptr ? text : "";
}

void ClearInput() { Startup_RunStep(StartupStep::IO_Clear); }

BUILTIN(F_HighscoreShow)
{
    BuiltinArgs<1> a(argc, args);
    // The number is read and dropped, as no dialog opens; what remains is the clearing of the
    // input.
    QVGetInt32(a.get(), 0);
    ClearInput();
}

BUILTIN(F_HighscoreSetBackground)
{
    BuiltinArgs<1> a(argc, args);
    s_display.background = QVGetInt32(a.get(), 0);
}

BUILTIN(F_HighscoreSetBorder)
{
    BuiltinArgs<1> a(argc, args);
    s_display.border = QVGetBool(a.get(), 0);
}

BUILTIN(F_HighscoreSetFont)
{
    BuiltinArgs<3> a(argc, args);
    s_display.fontName = Text(a.get(), 0);
    s_display.fontSize = QVGetInt32(a.get(), 1);
    s_display.fontStyle = QVGetInt32(a.get(), 2);
}

BUILTIN(F_HighscoreSetStrings)
{
    BuiltinArgs<3> a(argc, args);
    s_display.caption = Text(a.get(), 0);
    s_display.nobody = Text(a.get(), 1);
    s_display.escapeHint = Text(a.get(), 2);
    // The text for an empty place goes to two owners, the display record and the table itself, and
    // both must change together.
    HighScore_SetDefaultName(s_display.nobody.c_str());
}

BUILTIN(F_HighscoreSetColors)
{
    BuiltinArgs<3> a(argc, args);
    // Writes the same field as highscore_set_background, so the later of the two calls wins.
    s_display.background = QVGetInt32(a.get(), 0);
    s_display.newColour = QVGetInt32(a.get(), 1);
    s_display.otherColour = QVGetInt32(a.get(), 2);
}

BUILTIN(F_HighscoreShowExt)
{
    BuiltinArgs<7> a(argc, args);
    // Argument 0 is dropped and 1 to 6 overwrite the display settings for good, not just for this
    // call. The font style and the three strings keep their earlier values.
    QVGetInt32(a.get(), 0);
    s_display.background = QVGetInt32(a.get(), 1);
    s_display.border = QVGetBool(a.get(), 2);
    s_display.newColour = QVGetInt32(a.get(), 3);
    s_display.otherColour = QVGetInt32(a.get(), 4);
    s_display.fontName = Text(a.get(), 5);
    s_display.fontSize = QVGetInt32(a.get(), 6);
    ClearInput();
}

BUILTIN(F_HighscoreClear) { HighScore_Clear(); }

BUILTIN(F_HighscoreAdd)
{
    BuiltinArgs<2> a(argc, args);
    std::string name = Text(a.get(), 0);
    HighScore_Add(name.c_str(), QVGetInt32(a.get(), 1));
}

BUILTIN(F_HighscoreAddCurrent)
{
    // The entry goes in under this fixed name, with the score taken from the run's globals; the
    // player is not asked for a name.
    HighScore_Add("DEFAULT", Run_Globals().score);
    ClearInput();
}

BUILTIN(F_HighscoreValue)
{
    BuiltinArgs<1> a(argc, args);
    BuiltinVar_SetReal(result, HighScore_GetValue(QVGetInt32(a.get(), 0)));
}

BUILTIN(F_HighscoreName)
{
    BuiltinArgs<1> a(argc, args);
    RValue_SetString(result, HighScore_GetName(QVGetInt32(a.get(), 0)).c_str());
}

// Rows from y1 down in steps of a tenth of the box: the name at the left
// edge, the score ending at the right edge.
BUILTIN(F_DrawHighscore)
{
    BuiltinArgs<4> a(argc, args);
    const int32_t x1 = QVGetInt32(a.get(), 0), y1 = QVGetInt32(a.get(), 1);
    const int32_t x2 = QVGetInt32(a.get(), 2), y2 = QVGetInt32(a.get(), 3);
    if (s_text.draw == nullptr || s_text.width == nullptr)
        return;
    int32_t y = y1;
    for (int32_t row = 1; row <= HIGHSCORE_ROWS; ++row) {
        s_text.draw(x1, y, HighScore_GetName(row).c_str());
        // Large enough for the longest 32-bit number, -2147483648, which takes 11 characters and
        // the closing zero.
        char value[16];
        std::snprintf(value, sizeof value, "%d", HighScore_GetValue(row));
        // Subtracting the width makes the numbers line up on the right: with x2 at 300 and a text
        // 42 wide, drawing starts at 258.
        s_text.draw(x2 - s_text.width(value), y, value);
        // Integer division drops the remainder: a box from 100 to 305 gives steps of 20, so the
        // rows start at 100, 120, 140 and so on.
        y += (y2 - y1) / 10;
    }
}

// The first number in each row is the argument count and has to agree with the BuiltinArgs size
// inside the function, such as 7 for highscore_show_ext.
const BuiltinRegistration kHighScoreFunctions[] = {
    {"highscore_show", F_HighscoreShow, 1, 0},
    {"highscore_set_background", F_HighscoreSetBackground, 1, 0},
    {"highscore_set_border", F_HighscoreSetBorder, 1, 0},
    {"highscore_set_font", F_HighscoreSetFont, 3, 0},
    {"highscore_set_strings", F_HighscoreSetStrings, 3, 0},
    {"highscore_set_colors", F_HighscoreSetColors, 3, 0},
    {"highscore_show_ext", F_HighscoreShowExt, 7, 0},
    {"highscore_clear", F_HighscoreClear, 0, 0},
    {"highscore_add", F_HighscoreAdd, 2, 0},
    {"highscore_add_current", F_HighscoreAddCurrent, 0, 0},
    {"highscore_value", F_HighscoreValue, 1, 0},
    {"highscore_name", F_HighscoreName, 1, 0},
    {"draw_highscore", F_DrawHighscore, 4, 0},
};

}  // namespace

// Returns a reference to the live record, so pointers set through it take effect at the next
// draw_highscore.
HighScoreTextHooks& HighScore_TextHooks() { return s_text; }
HighScoreDisplay& HighScore_Display() { return s_display; }

void HighScore_RegisterFunctions() { Function_AddTable(kHighScoreFunctions); }
