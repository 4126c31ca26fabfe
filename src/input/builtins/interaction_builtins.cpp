// The interaction family's head: splash settings, messages, questions, input and high-score dialogs.
#include "input/builtins/interaction_builtins.h"

#include <cstdio>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/message_box.h"
#include "core/utf8.h"
#include "core/value_text.h"
#include "input/host/dialogs.h"
#include "input/input_state.h"
#include "base/run_globals.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Runs the script calls that face the player: messages, questions, text entry, file choice, splash
// settings and high scores. Arguments become text through Prompt or Arg, go to a Dialog_ or
// InputQuery_ function, and the answer is written into result. Many calls end with ClearInput,
// also where nothing is shown. Score and drawing work goes through s_hooks, which the high-score
// module fills, so the hooks must be installed before a score call runs.
InteractionHooks s_hooks;
SplashSettings s_splash;
// The title given to the dialogs, set by Interaction_SetCaption; the splash caption is kept apart
// in s_splash.
std::string s_caption;

// High-score display settings: stored, not displayed.
struct HighScoreDisplay {
    // The defaults are -1 for no change yet to the background and 0 for the rest; the setters
    // below overwrite them without checks.
    int32_t background = -1, border = 0, colours[3] = {0, 0, 0};
    std::string font;
    int32_t fontSize = 0, fontStyle = 0;
    std::string texts[3];
} s_display;

// The argument as prompt text: its text form with "#" as line breaks.
std::string Prompt(const ArgReader& a, int index)
{
    // An argument that was not passed becomes empty text instead of being read.
    if (!a.Passed(index))
        return std::string();
    std::string text;
    // Strings are copied as they are; other kinds, such as a number, first need a text form made
    // for them.
    if (RValue_Kind(*a.V(index)) == VALUE_STRING) {
        const char* t = RValue_GetString(a.V(index));
        text = t != nullptr ? t : "";
    } else {
        char* t = RValue_TextForm(a.V(index));
        text = t != nullptr ? t : "";
        // The text form is a separate allocation, released once its content is in the std::string.
        VM_Free(t);
    }
    return Text_HashToNewline(text, '\n');
}

// Unlike Prompt this leaves "#" alone, so it suits names, paths and filters. A missing argument
// becomes empty text.
std::string Arg(const ArgReader& a, int index)
{
    const char* t = a.OptS(index, nullptr);
    return t != nullptr ? t : "";
}

// Makes the same IO_Clear call as the io_clear built-in, but without pumping input first.
void ClearInput() { IO_Clear(); }

// Brackets one modal dialog with the modal hooks.
class ModalScope {
public:
    ModalScope()
    {
        // The hooks are called without a test, so begin and end must both be set before a dialog
        // opens.
        Dialog_ModalHooks().begin();
    }
    // Runs on leaving the scope by whatever way. In the built-ins below that is after ClearInput,
    // as the scope object lives to the end of the function.
    ~ModalScope()
    {
        Dialog_ModalHooks().end();
    }
    // A copy would call end a second time for a single begin.
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

// The line goes in as data for "%s", so a percent sign in it would not be taken as a format.
void Log(const char* line) { DebugConsole->Output("%s", line); }

// ---- Splash and media ------------------------------------------------------------

BUILTIN(F_SplashSetCaption) { BuiltinReader<1> a(argc, args); s_splash.caption = Arg(a, 0); }
// This and the setters after it just store the value for Interaction_Splash to hand out.
BUILTIN(F_SplashSetFullscreen) { BuiltinReader<1> a(argc, args); s_splash.fullscreen = a.I(0); }
BUILTIN(F_SplashSetBorder) { BuiltinReader<1> a(argc, args); s_splash.border = a.I(0); }
BUILTIN(F_SplashSetSize)
{
    BuiltinReader<2> a(argc, args);
    s_splash.width = a.I(0);
    s_splash.height = a.I(1);
}
BUILTIN(F_SplashSetAdapt) { BuiltinReader<1> a(argc, args); s_splash.adapt = a.I(0); }
BUILTIN(F_SplashSetTop) { BuiltinReader<1> a(argc, args); s_splash.top = a.I(0); }
BUILTIN(F_SplashSetColor) { BuiltinReader<1> a(argc, args); s_splash.colour = a.I(0); }
BUILTIN(F_SplashSetMain) { BuiltinReader<1> a(argc, args); s_splash.main = a.I(0); }
// The one splash setting read as a real, so fractions such as 1.5 are kept.
BUILTIN(F_SplashSetScale) { BuiltinReader<1> a(argc, args); s_splash.scale = a.R(0); }
BUILTIN(F_SplashSetCursor) { BuiltinReader<1> a(argc, args); s_splash.cursor = a.I(0); }
BUILTIN(F_SplashSetInterrupt) { BuiltinReader<1> a(argc, args); s_splash.interrupt = a.I(0); }
BUILTIN(F_SplashSetStopKey) { BuiltinReader<1> a(argc, args); s_splash.stopKey = a.I(0); }
BUILTIN(F_SplashSetStopMouse) { BuiltinReader<1> a(argc, args); s_splash.stopMouse = a.I(0); }
BUILTIN(F_SplashShow) { ClearInput(); }

// show_image(file, full screen, delay), show_video(file, full screen, loop).
BUILTIN(F_ShowMedia) { BuiltinReader<2> a(argc, args); Interaction_ShowMedia(a.I(1)); }

BUILTIN(F_ShowText)
{
    BuiltinReader<3> a(argc, args);
    // Argument 0 is not used, and the reader stops at three although the row is registered with
    // four.
    int32_t full = a.I(1);
    s_splash.fullscreen = full;
    // Only a full value of exactly 1 turns main off: 1 gives 0, while 0 or 2 gives 1.
    s_splash.main = full != 1;
    s_splash.colour = a.I(2);
    ClearInput();
}

// ---- Messages and questions ------------------------------------------------------

BUILTIN(F_ShowMessage)
{
    BuiltinReader<1> a(argc, args);
    // Created before the box opens, so the begin hook has run by the time the call blocks.
    ModalScope modal;
    // The temporary text from Prompt lives until the call returns, so its c_str stays valid for
    // the whole dialog.
    ShowMessageBox(Prompt(a, 0).c_str());
    ClearInput();
}

BUILTIN(F_ShowQuestion)
{
    BuiltinReader<1> a(argc, args);
    // The question's answer is written into result while the scope is still open.
    ModalScope modal;
    *result = RValue_Real(Dialog_Question(s_caption.c_str(), Prompt(a, 0).c_str()));
    ClearInput();
}

BUILTIN(F_ShowMessageAsync)
{
    // No ModalScope here: the modal hooks are not called, and result gets the number returned by
    // InputQuery_ShowMessage.
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(InputQuery_ShowMessage(s_caption.c_str(), Prompt(a, 0).c_str()));
    ClearInput();
}

BUILTIN(F_ShowQuestionAsync)
{
    // Same pattern as the message above; the returned number is passed on as it is, not as a yes
    // or no.
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(InputQuery_ShowQuestion(s_caption.c_str(), Prompt(a, 0).c_str()));
    ClearInput();
}

BUILTIN(F_ShowError)
{
    BuiltinReader<2> a(argc, args);
    std::string text = Arg(a, 0);
    // A missing second argument counts as false.
    Error_Report(text.c_str(), a.OptB(1, false));
}

BUILTIN(F_ShowInfo)
{
    Log("show_info(str) not supported\n");
    ClearInput();
}

// Unlike show_info this leaves the input state alone.
BUILTIN(F_LoadInfo) { Log("load_info(str) not supported\n"); }

BUILTIN(F_GetString)
{
    BuiltinReader<2> a(argc, args);
    ModalScope modal;
    std::string text;
    // A dialog that returns false gives the script empty text, the same as an empty entry.
    if (Dialog_InputQuery(s_caption.c_str(), Prompt(a, 0).c_str(), Prompt(a, 1).c_str(), &text))
        *result = RValue_String(text.c_str());
    else
        *result = RValue_String("");
    ClearInput();
}

BUILTIN(F_GetInteger)
{
    BuiltinReader<2> a(argc, args);
    ModalScope modal;
    std::string text;
    // The typed text is turned into a number by Dialog_TextValue. When the dialog returns false,
    // result is not written and keeps what the caller put there.
    if (Dialog_InputQuery(s_caption.c_str(), Prompt(a, 0).c_str(), Prompt(a, 1).c_str(), &text))
        *result = RValue_Real(Dialog_TextValue(text));
    ClearInput();
}

BUILTIN(F_GetStringAsync)
{
    // Serves get_integer_async too, so both names start the same text query. Neither the modal
    // hooks nor ClearInput is used.
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(
        InputQuery_GetString(s_caption.c_str(), Prompt(a, 0).c_str(), Prompt(a, 1).c_str()));
}

BUILTIN(F_GetLoginAsync)
{
    // Arg is used in place of Prompt because a "#" in a login text must not turn into a line
    // break.
    BuiltinReader<2> a(argc, args);
    *result = RValue_Real(InputQuery_GetLogin(Arg(a, 0).c_str(), Arg(a, 1).c_str()));
}

// The rows that only log on this platform.
template <const char* Line, int Result, bool Clears>
BUILTIN(F_Unsupported)
{
    Log(Line);
    // A Result of 0 means result is not written at all; show_message_ext is the row that asks for
    // 1.
    if (Result != 0)
        *result = RValue_Real(Result);
    if (Clears)
        ClearInput();
}

BUILTIN(F_GetColor)
{
    Log("get_color(def) is not implemented\n");
    ClearInput();
}

template <const char* Line>
BUILTIN(F_GetDirectory)
{
    // The caller always gets empty text, the same answer a file dialog gives when no name was
    // chosen.
    Log(Line);
    *result = RValue_String("");
    ClearInput();
}

// A string literal cannot be a template argument, so the lines are named arrays that F_Unsupported
// and F_GetDirectory can take.
constexpr char kShowMessageExt[] = "show_message_ext(str,but1,but2,but3) not impleneted\n";
constexpr char kShowMenu[] = "show_menu(str,default) not implemented.\n";
constexpr char kShowMenuPos[] = "show_menu_pos(X,Y,str,default) not implemented.\n";
constexpr char kGetDirectory[] = "get_directory(dname) not implemented.\n";
constexpr char kGetDirectoryAlt[] = "get_directory_alt(capt,root) not implemented.\n";
constexpr char kBackground[] = "message_background(back) not impleneted\n";
constexpr char kButton[] = "message_button(spr) not impleneted\n";
constexpr char kAlpha[] = "message_alpha(alpha) not impleneted\n";
constexpr char kTextFont[] = "message_text_font(name,size,color,style) not impleneted\n";
constexpr char kButtonFont[] = "message_button_font(name,size,color,style) not impleneted\n";
constexpr char kInputFont[] = "message_input_font(name,size,color,style) not impleneted\n";
constexpr char kMouseColor[] = "message_mouse_color(col) not impleneted\n";
constexpr char kInputColor[] = "message_input_color(col) not impleneted\n";
constexpr char kPosition[] = "message_position(x,y) not impleneted\n";
constexpr char kSize[] = "message_size(w,h)not impleneted\n";
constexpr char kCaption[] = "message_caption(show,str) not impleneted\n";

// ---- File names ---------------------------------------------------------------------

// The chosen path joins the read (open) or write (save) allow-list so that
// the game may use it even outside its folders.
void FileName(RValue* result, const ArgReader& a, bool save, bool ext)
{
    std::string filter = Arg(a, 0), name = Arg(a, 1);
    // The short forms have a reader for two arguments, so folder and title are read only when ext
    // is true and are empty otherwise.
    std::string folder = ext ? Arg(a, 2) : "", title = ext ? Arg(a, 3) : "";
    std::string path;
    // When no file is chosen the allow-lists stay unchanged and the script gets empty text.
    if (Dialog_FileName(save, filter.c_str(), name.c_str(), folder.c_str(), title.c_str(), &path)) {
        PathWhitelist_Add(save ? WriteWhitelist : ReadWhitelist, path.c_str(), false);
        *result = RValue_String(path.c_str());
    } else {
        *result = RValue_String("");
    }
    ClearInput();
}

// The two flags are save and then ext; the four built-ins cover their four combinations.
BUILTIN(F_GetOpenFilename) { BuiltinReader<2> a(argc, args); FileName(result, a, false, false); }
BUILTIN(F_GetSaveFilename) { BuiltinReader<2> a(argc, args); FileName(result, a, true, false); }
BUILTIN(F_GetOpenFilenameExt) { BuiltinReader<4> a(argc, args); FileName(result, a, false, true); }
BUILTIN(F_GetSaveFilenameExt) { BuiltinReader<4> a(argc, args); FileName(result, a, true, true); }

// ---- High scores ---------------------------------------------------------------------

BUILTIN(F_HighscoreShow) { ClearInput(); }
BUILTIN(F_HighscoreSetBackground) { BuiltinReader<1> a(argc, args); s_display.background = a.I(0); }
BUILTIN(F_HighscoreSetBorder) { BuiltinReader<1> a(argc, args); s_display.border = a.I(0); }
BUILTIN(F_HighscoreSetFont)
{
    BuiltinReader<3> a(argc, args);
    s_display.font = Arg(a, 0);
    s_display.fontSize = a.I(1);
    s_display.fontStyle = a.I(2);
}
BUILTIN(F_HighscoreSetStrings)
{
    BuiltinReader<3> a(argc, args);
    for (int i = 0; i < 3; ++i)
        s_display.texts[i] = Arg(a, i);
    // The second text is also the table's default name. It shows when the rows are next filled
    // with defaults, since filled rows keep their names.
    s_hooks.highScoreSetDefaultName(s_display.texts[1].c_str());  // (caption, nobody, escape)
}
BUILTIN(F_HighscoreSetColors)
{
    BuiltinReader<3> a(argc, args);
    for (int i = 0; i < 3; ++i)
        s_display.colours[i] = a.I(i);
}
BUILTIN(F_HighscoreShowExt)
{
    BuiltinReader<7> a(argc, args);
    // Argument 0 is skipped, so the settings start at index 1.
    s_display.background = a.I(1);
    s_display.border = a.I(2);
    s_display.colours[0] = a.I(3);
    // The third colour has no argument here and keeps the value from highscore_set_colors.
    s_display.colours[1] = a.I(4);
    s_display.font = Arg(a, 5);
    s_display.fontSize = a.I(6);
    ClearInput();
}
BUILTIN(F_HighscoreClear)
{
    // Leads to HighScore_Clear once the module has installed its hooks; there is no test for an
    // empty hook.
    s_hooks.highScoreClear();
}
BUILTIN(F_HighscoreAdd)
{
    BuiltinReader<2> a(argc, args);
    // The temporary name lasts through the call, and HighScore_Add copies it into the row.
    s_hooks.highScoreAdd(Arg(a, 0).c_str(), a.I(1));
}
BUILTIN(F_HighscoreAddCurrent)
{
    // Uses the fixed name "DEFAULT", not the default name of the table. The score is the one in
    // the run's globals.
    s_hooks.highScoreAdd("DEFAULT", Run_Globals().score);
    ClearInput();
}
BUILTIN(F_HighscoreValue)
{
    // A row outside 1 to 10 gives 0, as HighScore_GetValue answers for it.
    BuiltinReader<1> a(argc, args);
    *result = RValue_Real(s_hooks.highScoreValue(a.I(0)));
}
BUILTIN(F_HighscoreName)
{
    BuiltinReader<1> a(argc, args);
    // The hook returns a string by value; the local keeps it alive while RValue_String reads it.
    std::string name = s_hooks.highScoreName(a.I(0));
    *result = RValue_String(name.c_str());
}

// Rows 1..10 from y1, (y2 - y1) / 10 apart: the name at x1, the value
// right-aligned at x2.
BUILTIN(F_DrawHighscore)
{
    BuiltinReader<4> a(argc, args);
    Interaction_DrawHighscore(a.I(0), a.I(1), a.I(2), a.I(3));
}

// Some names share a handler: the three splash_show_ rows, show_image with show_video, and
// get_integer_async with get_string_async. Changing one of these handlers changes the partner
// names too.
const BuiltinRegistration kInteractionFunctions[] = {
    {"splash_set_caption", F_SplashSetCaption, 1, 1},
    {"splash_set_fullscreen", F_SplashSetFullscreen, 1, 1},
    {"splash_set_border", F_SplashSetBorder, 1, 1},
    {"splash_set_size", F_SplashSetSize, 2, 1},
    {"splash_set_adapt", F_SplashSetAdapt, 1, 1},
    {"splash_set_top", F_SplashSetTop, 1, 1},
    {"splash_set_color", F_SplashSetColor, 1, 1},
    {"splash_set_main", F_SplashSetMain, 1, 1},
    {"splash_set_scale", F_SplashSetScale, 1, 1},
    {"splash_set_cursor", F_SplashSetCursor, 1, 1},
    {"splash_set_interrupt", F_SplashSetInterrupt, 1, 1},
    {"splash_set_stop_key", F_SplashSetStopKey, 1, 1},
    {"splash_set_stop_mouse", F_SplashSetStopMouse, 1, 1},
    {"splash_show_video", F_SplashShow, 2, 1},
    {"splash_show_image", F_SplashShow, 2, 1},
    {"splash_show_text", F_SplashShow, 2, 1},
    {"show_image", F_ShowMedia, 3, 1},
    {"show_video", F_ShowMedia, 3, 1},
    {"show_text", F_ShowText, 4, 1},
    {"show_message", F_ShowMessage, 1, 0},
    {"show_question", F_ShowQuestion, 1, 0},
    {"show_message_async", F_ShowMessageAsync, 1, 0},
    {"show_question_async", F_ShowQuestionAsync, 1, 0},
    {"show_error", F_ShowError, 2, 0},
    {"show_info", F_ShowInfo, 0, 0},
    {"load_info", F_LoadInfo, 1, 0},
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
    {"show_message_ext", F_Unsupported<kShowMessageExt, 1, true>, 4, 0},
    {"message_background", F_Unsupported<kBackground, 0, false>, 1, 0},
    {"message_button", F_Unsupported<kButton, 0, false>, 1, 0},
    {"message_alpha", F_Unsupported<kAlpha, 0, false>, 1, 0},
    {"message_text_font", F_Unsupported<kTextFont, 0, false>, 4, 0},
    {"message_button_font", F_Unsupported<kButtonFont, 0, false>, 4, 0},
    {"message_input_font", F_Unsupported<kInputFont, 0, false>, 4, 0},
    {"message_mouse_color", F_Unsupported<kMouseColor, 0, false>, 1, 0},
    {"message_input_color", F_Unsupported<kInputColor, 0, false>, 1, 0},
    {"message_position", F_Unsupported<kPosition, 0, false>, 2, 0},
    {"message_size", F_Unsupported<kSize, 0, false>, 2, 0},
    {"message_caption", F_Unsupported<kCaption, 0, false>, 2, 0},
    {"show_menu", F_Unsupported<kShowMenu, 0, true>, 2, 0},
    {"show_menu_pos", F_Unsupported<kShowMenuPos, 0, true>, 4, 0},
    {"get_integer", F_GetInteger, 2, 0},
    {"get_integer_async", F_GetStringAsync, 2, 0},
    {"get_string", F_GetString, 2, 0},
    {"get_string_async", F_GetStringAsync, 2, 0},
    {"get_login_async", F_GetLoginAsync, 2, 0},
    {"get_color", F_GetColor, 1, 0},
    {"get_open_filename", F_GetOpenFilename, 2, 0},
    {"get_save_filename", F_GetSaveFilename, 2, 0},
    {"get_open_filename_ext", F_GetOpenFilenameExt, 4, 0},
    {"get_save_filename_ext", F_GetSaveFilenameExt, 4, 0},
    {"get_directory", F_GetDirectory<kGetDirectory>, 1, 0},
    {"get_directory_alt", F_GetDirectory<kGetDirectoryAlt>, 2, 0},
};

}  // namespace

// Returns the live object, so installing hooks through it takes effect for the next built-in call.
InteractionHooks& Interaction_Hooks() { return s_hooks; }
const SplashSettings& Interaction_Splash() { return s_splash; }
const std::string& Interaction_Caption() { return s_caption; }
// Null is stored as empty text, so the dialogs can use c_str without a test.
void Interaction_SetCaption(const char* caption) { s_caption = caption != nullptr ? caption : ""; }

void Input_RegisterInteractionFunctions() { Function_AddTable(kInteractionFunctions); }

// Handles both show_image and show_video: it records the screen mode as show_text does, leaves the
// colour alone and shows nothing.
void Interaction_ShowMedia(int32_t fullscreen)
{
    s_splash.fullscreen = fullscreen;
    s_splash.main = fullscreen != 1;
    ClearInput();
}

void Interaction_DrawHighscore(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int32_t y = y1;
    // The bound repeats the value of HIGHSCORE_ROWS; the two have to change together for the whole
    // table to be drawn.
    for (int32_t row = 1; row <= 10; ++row) {
        s_hooks.drawText(x1, y, s_hooks.highScoreName(row).c_str());
        // The longest value, -2147483648, needs 11 characters and the closing zero, so it fits.
        char value[32];
        std::snprintf(value, sizeof value, "%d", s_hooks.highScoreValue(row));
        double width = s_hooks.textWidth(value);
        // The left edge is x2 less the measured width: a value 40 wide with x2 = 300 starts at
        // 260.
        s_hooks.drawText(x2 - width, y, value);
        // Whole-number division drops the remainder: a height of 105 gives steps of 10, so row 10
        // starts at y1 + 90. A height under 10 gives a step of 0 and the rows overlap.
        y += (y2 - y1) / 10;
    }
}
