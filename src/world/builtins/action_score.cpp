// Score, lives and health actions: set (relative adds), compare, draw with
// their captions, the health bar, the caption settings and the high-score
// table. Lives and health are written through their variables' setters, so
// running out raises the "no more" events exactly as an assignment does.
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/draw_state.h"
#include "graphics/text/text_draw.h"
#include "input/builtins/interaction_builtins.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "base/run_globals.h"
#include "world/builtins/action_builtins.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Reads score, lives and health from Run_Globals at the moment of each call, and writes them by
// variable name through Action_SetGameVariable instead of storing to the fields. The three
// comparisons share Compare, and the score and lives texts share DrawCaptioned. Drawing positions
// pass through Action_RelX and Action_RelY, so they can be offsets from the calling instance.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kHighscoreHalfBox = 100;

// The caption (as text; the text drawer turns "#" into line breaks)
// followed directly by the number.
void DrawCaptioned(CInstance* self, int argc, RValue* args, int32_t number)
{
    BuiltinReader<3> a(argc, args);
    float x = a.F(0), y = a.F(1);
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // are enough.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    // No space is inserted: the caption "Score: " with 150 gives "Score: 150", and "Score" gives
    // "Score150".
    std::string text = Action_ValueText(a.Value(2)) + digits;
    CInstance* me = Action_Self(self);
    GR_Text_Draw(Action_RelX(me, x), Action_RelY(me, y), text.c_str(), -1, -1);
}

// The property is taken as a double so that whole counts and fractional health use the same
// comparison.
void Compare(RValue* result, int argc, RValue* args, double property)
{
    BuiltinReader<2> a(argc, args);
    double value = a.R(0);
    // In the default rounding mode halves go to the even number, so 0.5 selects operation 0 and
    // 1.5 selects 2.
    int32_t operation = static_cast<int32_t>(std::nearbyint(a.R(1)));
    Action_SetAnswer(result, Action_Compare(property, value, operation));
}

}  // namespace

BUILTIN(F_ActionSetScore)
{
    BuiltinReader<1> a(argc, args);
    RunGlobals& run = Run_Globals();
    // With the relative flag on, a score of 100 and an argument of -30 give 70; with it off the
    // score becomes -30.
    Action_SetGameVariable("score", Action_RelValue(run.score, a.I(0)));
}

BUILTIN(F_ActionIfScore) { Compare(result, argc, args, Run_Globals().score); }
BUILTIN(F_ActionDrawScore) { DrawCaptioned(self, argc, args, Run_Globals().score); }

BUILTIN(F_ActionSetLife)
{
    BuiltinReader<1> a(argc, args);
    Action_SetGameVariable("lives", Action_RelValue(Run_Globals().lives, a.I(0)));
}

BUILTIN(F_ActionIfLife) { Compare(result, argc, args, Run_Globals().lives); }
BUILTIN(F_ActionDrawLife) { DrawCaptioned(self, argc, args, Run_Globals().lives); }

BUILTIN(F_ActionDrawLifeImages)
{
    BuiltinReader<3> a(argc, args);
    float x = a.F(0), y = a.F(1);
    int32_t index = a.I(2);
    CSprite* sprite = Sprite_Get(index);
    // An unknown sprite draws nothing.
    if (sprite == nullptr)
        return;
    CInstance* me = Action_Self(self);
    x = Action_RelX(me, x);
    y = Action_RelY(me, y);
    // Copies of image 0 stand side by side, one sprite width apart. Three lives at x 10 with a
    // width of 32 are drawn at 10, 42 and 74; zero or negative lives draw none.
    for (int32_t i = 0; i < Run_Globals().lives; ++i)
        sprite->DrawExt(0, x + static_cast<float>(i) * sprite->width, y, 1, 1, 0, kWhite, 1);
}

BUILTIN(F_ActionSetHealth)
{
    BuiltinReader<1> a(argc, args);
    // Health is read as a real and keeps its fraction, unlike score and lives, which take
    // integers.
    Action_SetGameVariable("health", Action_RelValue(Run_Globals().health, a.R(0)));
}

BUILTIN(F_ActionIfHealth) { Compare(result, argc, args, Run_Globals().health); }

BUILTIN(F_ActionDrawHealth)
{
    BuiltinReader<6> a(argc, args);
    float x1 = a.F(0), y1 = a.F(1), x2 = a.F(2), y2 = a.F(3);
    int32_t back = a.I(4);
    // The same argument is read twice: as a number it selects the background colour, as a flag it
    // decides whether the background is shown.
    bool showBack = a.B(4);
    int32_t bar = a.I(5);
    CInstance* me = Action_Self(self);
    uint32_t low = 0, mid = 0, high = 0;
    Action_HealthBarColours(bar, &low, &mid, &high);
    // Both corners shift by the same offset, so a relative bar keeps its size. For an instance at
    // x 50, corners 10 and 110 become 60 and 160.
    GR_Draw_Healthbar(Action_RelX(me, x1), Action_RelY(me, y1), Action_RelX(me, x2), Action_RelY(me, y2),
                      static_cast<float>(Run_Globals().health), static_cast<int>(Action_HealthBackColour(back)),
                      static_cast<int>(low), static_cast<int>(mid), static_cast<int>(high), 0, showBack, true);
}

BUILTIN(F_ActionSetCaption)
{
    BuiltinReader<6> a(argc, args);
    // Flags and captions alternate in the arguments: flags at 0, 2 and 4, each followed by its
    // text.
    bool showScore = a.B(0), showLives = a.B(2), showHealth = a.B(4);
    std::string score = Action_ValueText(a.Value(1)), lives = Action_ValueText(a.Value(3)),
                health = Action_ValueText(a.Value(5));
    // show_score's setter also marks the captions as in use.
    Action_SetGameVariable("show_score", showScore ? 1 : 0);
    Action_SetGameVariable("show_lives", showLives ? 1 : 0);
    Action_SetGameVariable("show_health", showHealth ? 1 : 0);
    Action_SetGameVariableText("caption_score", score.c_str());
    Action_SetGameVariableText("caption_lives", lives.c_str());
    Action_SetGameVariableText("caption_health", health.c_str());
}

// The eleven arguments of the display settings are not used.
BUILTIN(F_ActionHighscoreShow)
{
    CRoom* room = Run_GetCurrentRoom();
    // Without a current room the box is centred on 0, 0. A 640 by 480 room gives the centre 320,
    // 240 and a box from 220, 140 to 420, 340.
    int32_t cx = room != nullptr ? room->width / 2 : 0, cy = room != nullptr ? room->height / 2 : 0;
    Interaction_DrawHighscore(cx - kHighscoreHalfBox, cy - kHighscoreHalfBox, cx + kHighscoreHalfBox, cy + kHighscoreHalfBox);
}

BUILTIN(F_ActionHighscoreClear)
{
    Interaction_Hooks().highScoreClear();
}
