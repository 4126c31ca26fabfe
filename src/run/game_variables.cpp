// Built-in variables over the game-run state: score, lives and health, the
// caption settings, the transition settings, the package's names and ids,
// the run's folders, the frame rates, the current view and the clocks.
#include "run/game_variables.h"

#include <ctime>
#include <string>

#include "core/clock.h"
#include "core/console.h"
#include "core/process_dir.h"
#include "dates/date_time.h"
#include "base/folders.h"
#include "base/game_header.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "script/builtin_variables.h"
#include "world/event.h"
#include "world/event_dispatch.h"

namespace {

// Gives scripts named access to the state of the run through a table of getters and setters. A
// getter writes into the result slot through Put or PutText; a setter converts the script's value
// with Int, Flag or TextOf and stores it in the shared RunGlobals. Templates over member pointers
// serve the plain fields, and separate functions serve those with side effects or computed values.
// The table leaves the file as part of a module, which is how the variables reach the script side.
bool Put(RValue* out, double d)
{
    BuiltinVar_SetReal(out, d);
    return true;
}

bool PutText(RValue* out, const char* text)
{
    // Releases what the slot held before it is overwritten, which would otherwise leak. The text
    // must therefore not point into the old value of the same slot.
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_String(text);
    return true;
}

// Goes through double first, so every kind of script value takes the same conversion and rounding
// before it lands in an integer field.
int32_t Int(const RValue* value) { return BuiltinVar_RoundInt(BuiltinVar_ToDouble(value)); }
// Tests the rounded number against 1, so 2 counts as true while 0 and -1 count as false.
bool Flag(const RValue* value) { return Int(value) >= 1; }
// Gives null for a value that is not a string; no number is turned into text here, and callers
// must handle the null.
const char* TextOf(RValue* value) { return RValue_Kind(*value) == VALUE_STRING ? RValue_GetString(value) : nullptr; }

RunGlobals& Run() { return Run_Globals(); }

// The field is a template argument, so each field gets a function of its own with the plain
// signature that the table needs.
template <int32_t RunGlobals::*Field>
bool GV_RunInt(CInstance*, int32_t, RValue* out) { return Put(out, Run().*Field); }
template <int32_t RunGlobals::*Field>
bool SV_RunInt(CInstance*, int32_t, RValue* value)
{
    Run().*Field = Int(value);
    return true;
}
template <bool RunGlobals::*Field>
bool GV_RunFlag(CInstance*, int32_t, RValue* out) { return Put(out, (Run().*Field) ? 1.0 : 0.0); }
template <bool RunGlobals::*Field>
bool SV_RunFlag(CInstance*, int32_t, RValue* value)
{
    Run().*Field = Flag(value);
    return true;
}
template <std::string RunGlobals::*Field>
bool GV_Caption(CInstance*, int32_t, RValue* out) { return PutText(out, (Run().*Field).c_str()); }
template <std::string RunGlobals::*Field>
bool SV_Caption(CInstance*, int32_t, RValue* value)
{
    const char* text = TextOf(value);
    // A value that is not a string clears the caption. The test is needed because a std::string
    // must not be assigned a null pointer; the assignment copies the text, so the caption does not
    // depend on the script's value afterwards.
    Run().*Field = text != nullptr ? text : "";
    return true;
}

bool SV_ShowScore(CInstance*, int32_t, RValue* value)
{
    Run().showScore = Flag(value);
    // Records that a script has set show_score, even when it set it to false. The plain SV_RunFlag
    // used for lives and health leaves no such mark.
    Run().showScoreSet = true;
    return true;
}

// Room transitions are not drawn: the kind always goes back to 0.
bool SV_TransitionKind(CInstance*, int32_t, RValue* value)
{
    Run().transitionKind = Int(value);
    DebugConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    Run().transitionKind = 0;
    return true;
}
bool GV_TransitionSteps(CInstance*, int32_t, RValue* out) { return Put(out, 0.0); }
// Accepts the write and drops it, returning true like the other setters, while the getter goes on
// giving 0.
bool SV_TransitionSteps(CInstance*, int32_t, RValue*) { return true; }

// Running out of lives or health raises its event on every instance once,
// when the value goes from above 0 to 0 or below.
bool SV_Lives(CInstance*, int32_t, RValue* value)
{
    // The old value is kept to detect the crossing: 3 to -2 raises the event, 0 to -1 does not.
    // The new value is stored before the event runs, so its handlers read the new count and may
    // set it again.
    int32_t before = Run().lives;
    Run().lives = Int(value);
    if (before > 0 && Run().lives <= 0)
        PerformEventAll(EVENT_OTHER, OTHER_NO_MORE_LIVES);
    return true;
}
bool GV_Health(CInstance*, int32_t, RValue* out) { return Put(out, Run().health); }
bool SV_Health(CInstance*, int32_t, RValue* value)
{
    double before = Run().health;
    // Unlike lives, health is not rounded: 0.4 stays above 0 and raises nothing, while lives set
    // to 0.4 become 0.
    Run().health = BuiltinVar_ToDouble(value);
    if (before > 0 && Run().health <= 0)
        PerformEventAll(EVENT_OTHER, OTHER_NO_MORE_HEALTH);
    return true;
}

// Facts of the package and the run.
bool GV_DebugMode(CInstance*, int32_t, RValue* out) { return Put(out, (Game_Header().debugOff & 1) == 0 ? 1.0 : 0.0); }
bool GV_GameId(CInstance*, int32_t, RValue* out) { return Put(out, Game_Header().gameId); }
bool GV_GameGuid(CInstance*, int32_t, RValue* out) { return PutText(out, ""); }
bool GV_GameDisplayName(CInstance*, int32_t, RValue* out) { return PutText(out, Game_Header().displayName.c_str()); }
bool GV_GameProjectName(CInstance*, int32_t, RValue* out) { return PutText(out, Game_Header().projectName.c_str()); }
bool GV_GameSaveId(CInstance*, int32_t, RValue* out) { return PutText(out, GetSavePrePend().c_str()); }
bool GV_WorkingDirectory(CInstance*, int32_t, RValue* out) { return PutText(out, GetGameDirectory().c_str()); }
bool GV_TempDirectory(CInstance*, int32_t, RValue* out)
{
    const char* dir = File_GetTempDirectory();
    // A null folder name reads as an empty text, so PutText is not handed a null pointer.
    return PutText(out, dir != nullptr ? dir : "");
}
// The folder of the running program (not of the game package).
bool GV_ProgramDirectory(CInstance*, int32_t, RValue* out)
{
    std::string dir = Filename_Dir(GetExecutablePath().c_str());
    // Drops one trailing separator, so "/opt/game/" reads as "/opt/game" and a bare "/" becomes
    // empty. The test for empty comes first because back() on an empty string is undefined.
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return PutText(out, dir.c_str());
}

// Frame rates and clocks.
bool GV_FpsReal(CInstance*, int32_t, RValue* out) { return Put(out, Run_GetFpsReal()); }
// The division is done on integers before the conversion, so the fraction is cut off: a clock
// value of 1999 reads as 1.
bool GV_CurrentTime(CInstance*, int32_t, RValue* out) { return Put(out, static_cast<double>(Timing_Time() / 1000)); }

// The current time in the date built-ins' zone (local or UTC).
template <int std::tm::*Field, int Offset>
bool GV_Date(CInstance*, int32_t, RValue* out)
{
    // The clock is read anew for each variable, so two of them read around a change of minute or
    // day can belong to different moments. Offset turns the tm counting into the usual one:
    // tm_year 124 plus 1900 gives 2024, and tm_mon 0 plus 1 gives January as 1. Weekdays keep the
    // tm numbering, with Sunday as 0.
    std::tm parts = Date_GetCurrentTime();
    return Put(out, parts.*Field + Offset);
}

// Each row holds a name, a getter and a setter; a null setter marks a variable without a write
// function. Lives and health need their own setters, since the plain template would store the
// value without raising the event.
const BuiltinAccessor kVariables[] = {
    {"debug_mode", GV_DebugMode, nullptr},
    {"transition_kind", GV_RunInt<&RunGlobals::transitionKind>, SV_TransitionKind},
    {"transition_steps", GV_TransitionSteps, SV_TransitionSteps},
    {"score", GV_RunInt<&RunGlobals::score>, SV_RunInt<&RunGlobals::score>},
    {"lives", GV_RunInt<&RunGlobals::lives>, SV_Lives},
    {"health", GV_Health, SV_Health},
    {"game_id", GV_GameId, nullptr},
    {"game_guid", GV_GameGuid, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},
    {"cursor_sprite", GV_RunInt<&RunGlobals::cursorSprite>, SV_RunInt<&RunGlobals::cursorSprite>},
    {"show_score", GV_RunFlag<&RunGlobals::showScore>, SV_ShowScore},
    {"show_lives", GV_RunFlag<&RunGlobals::showLives>, SV_RunFlag<&RunGlobals::showLives>},
    {"show_health", GV_RunFlag<&RunGlobals::showHealth>, SV_RunFlag<&RunGlobals::showHealth>},
    {"caption_score", GV_Caption<&RunGlobals::captionScore>, SV_Caption<&RunGlobals::captionScore>},
    {"caption_lives", GV_Caption<&RunGlobals::captionLives>, SV_Caption<&RunGlobals::captionLives>},
    {"caption_health", GV_Caption<&RunGlobals::captionHealth>, SV_Caption<&RunGlobals::captionHealth>},
    {"fps_real", GV_FpsReal, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_Date<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GV_Date<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GV_Date<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_Date<&std::tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_Date<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_Date<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GV_Date<&std::tm::tm_sec, 0>, nullptr},
};

}  // namespace

// The count is derived from the array, so a new row needs no second edit. The module keeps a
// pointer to the table, which is valid for the whole program because the array is static.
const KinetModule g_GameModule = {.name = "game", .variables = kVariables, .variableCount = std::size(kVariables)};
