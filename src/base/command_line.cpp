// Command-line tokenizer and option table. Tokens are split at bytes that
// read as signed values of at most 32 (so also at every byte >= 0x80) outside
// double quotes; quotes toggle and are dropped.
#include "base/command_line.h"

#include <cstdlib>
#include <cstring>

// Turns program arguments into one text line, splits that line into tokens and sets option fields
// from them. The parser drives the tokenizer with a running position; an option that takes a value
// pulls the next token through the same position. Options and tokens live in the two statics here,
// which the accessors hand out by reference, so a later parse changes what earlier callers hold.
// The joining and splitting halves share one separator test and must keep agreeing on it.
static CommandLineOptions s_options;
static std::vector<std::string> s_tokens;

// Growing the token list past the historical 100 entries and tokens past
// 4,096 bytes keeps every argument intact; nothing relies on the caps.

CommandLineOptions& CommandLine_Options() { return s_options; }
const std::vector<std::string>& CommandLine_Tokens() { return s_tokens; }

// The signed cast makes the result the same whether plain char is signed or not. Byte 0xC3 reads
// as -61 and separates, so a UTF-8 path has to be quoted to stay whole.
static bool IsSeparator(char c) { return static_cast<signed char>(c) <= 32; }

// Returns the position just behind the token, to be passed in for the next call. At the end of the
// text the token comes back empty and nothing is recorded; a quoted empty string also comes back
// empty but is recorded.
size_t TokenizeCommandLine(size_t pos, const char* text, std::string* token)
{
    if (token != nullptr)
        token->clear();
    if (text == nullptr || text[pos] == '\0')
        return pos;
    while (text[pos] != '\0' && IsSeparator(text[pos]))
        ++pos;
    if (text[pos] == '\0')
        return pos;
    std::string out;
    bool quoted = false;
    for (; text[pos] != '\0'; ++pos) {
        char c = text[pos];
        if (c == '"') {
            // Quotes may open and close inside a token: a"b c"d gives ab cd. One left open runs to
            // the end of the text.
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsSeparator(c))
            break;
        out.push_back(c);
    }
    s_tokens.push_back(out);
    if (token != nullptr)
        *token = std::move(out);
    return pos;
}

static int DecimalInt(const std::string& s) { return std::atoi(s.c_str()); }

void ParseCommandLine(const char* text)
{
    // Only the fields assigned here return to their defaults on each parse; the others keep what
    // an earlier parse gave them. A null text resets these too but leaves the old token list in
    // place.
    CommandLineOptions& o = s_options;
    o.debugMode = false;
    o.externalCallsOff = false;
    o.recording = false;
    o.playback = false;
    o.codeExecution = true;
    o.audio = true;
    o.inAWindow = false;
    o.debugFlags = 0;
    if (text == nullptr)
        return;
    s_tokens.clear();
    size_t pos = 0;
    std::string tok;
    // Advances the shared position, so the value is not read again as an option. The next token is
    // taken whatever it looks like: after -game, even -debug becomes the package path.
    auto argument = [&](std::string* out) { pos = TokenizeCommandLine(pos, text, out); };
    while (text[pos] != '\0') {
        // Trailing blanks yield one last empty token, which matches no option, and the position
        // then stands at the end. Unknown tokens, such as the program's own name, are passed over
        // in the same way but stay in the token list.
        pos = TokenizeCommandLine(pos, text, &tok);
        if (tok == "-debug") {
            // Order matters: -debug counts only while no package path has been set, so one given
            // behind -game has no effect.
            if (!o.hasPackagePath) {
                o.debugMode = true;
                o.debugFlags = 2;
                o.physicsAssert = true;
            }
        } else if (tok == "-trace") {
            o.trace = true;
        } else if (tok == "-ext") {
            o.externalCallsOff = true;
        } else if (tok == "-noerrors") {
            o.noErrors = true;
        } else if (tok == "-oldexec") {
            o.codeExecution = false;
        } else if (tok == "-noaudio") {
            o.audio = false;
        } else if (tok == "-inawindow") {
            o.inAWindow = true;
        } else if (tok == "-game") {
            argument(&o.packagePath);
            o.hasPackagePath = true;
        } else if (tok == "-exit") {
            argument(&o.returnGame);
            o.hasReturnGame = true;
        } else if (tok == "-dir") {
            argument(&o.workingFolder);
        } else if (tok == "-record") {
            argument(&o.inputFile);
            o.recording = true;
        } else if (tok == "-steam") {
            o.steam = true;
        } else if (tok == "-software") {
            o.software = true;
        } else if (tok == "-intel") {
            o.intel = true;
        } else if (tok == "-audiodebug") {
            o.audioDebug = true;
            // Adds its bit to the flags rather than replacing them, so -debug followed by
            // -audiodebug gives 0x12.
            o.debugFlags |= 0x10;
        } else if (tok == "-networkdebug") {
            o.networkDebug = true;
        } else if (tok == "-vanillaGFX") {
            o.vanillaGfx = true;
        } else if (tok == "-playback") {
            argument(&o.inputFile);
            o.playback = true;
        } else if (tok == "-output") {
            argument(&o.outputFile);
            o.hasOutputFile = true;
        } else if (tok == "-debugoutput") {
            argument(&o.debugOutputFile);
            o.hasDebugOutputFile = true;
        } else if (tok == "-headless") {
            o.headless = true;
        } else if (tok == "-profiledump") {
            std::string frames;
            argument(&o.profileFile);
            argument(&frames);
            o.profileFrames = DecimalInt(frames);
            o.profiling = true;
        } else if (tok.compare(0, 9, "cvplayer:") == 0 && tok.size() >= 9) {
            std::string rest = tok.compare(0, 11, "cvplayer://") == 0 ? tok.substr(11) : tok.substr(9);
            if (!rest.empty() && rest.back() == '/')
                rest.pop_back();
            o.launchText = rest;
        } else if (tok == "-sleepmargin") {
            std::string ms;
            argument(&ms);
            o.sleepMargin = DecimalInt(ms);
            o.sleepMarginSet = true;
        } else if (tok == "-multivb") {
            o.multiVb = true;
            o.vertexMethodSet = true;
        } else if (tok == "-novb") {
            o.noVb = true;
            o.vertexMethodSet = true;
        } else if (tok == "-compresstextures") {
            o.compressTextures = true;
        } else if (tok == "-manualvsync") {
            o.manualVsync = true;
        } else if (tok == "-nodirectinput") {
            o.noDirectInput = true;
        }
    }
}

// What `kinet --help` lists: every option the parser above reads.
static const char* const kHelp =
    "usage: kinet [-game FILE] [options]\n"
    "Runs a game package: FILE, else the data.win beside the program.\n"
    "\n"
    "  -game FILE               the package to run\n"
    "  -headless                no window and nothing on standard output; the run ends\n"
    "                           once a room's creation code has run on its first visit\n"
    "  -output FILE             appends what the game prints to FILE\n"
    "  -debugoutput FILE        appends the engine's trace lines to FILE\n"
    "  -exit FILE               when this game ends, runs the package FILE\n"
    "  -debug                   debug mode (given before -game)\n"
    "  -trace                   logs each script call among the trace lines\n"
    "  -noerrors                logs errors without showing the error dialog\n"
    "  -oldexec                 runs none of the game's code\n"
    "  -noaudio                 audio off\n"
    "  -ext                     external calls load no library\n"
    "  -steam                   no external-call built-ins\n"
    "  -inawindow               starts in a window even when the game asks for full screen\n"
    "  -record FILE             records each frame's input into FILE\n"
    "  -playback FILE           plays the input recorded in FILE back\n"
    "  -profiledump FILE SECONDS  writes the profiler's report to FILE\n"
    "  -memlog FILE             writes the binary allocation log to FILE\n"
    "  -networkdebug            logs each network packet among the trace lines\n"
    "  -audiodebug              draws the per-source audio view over the game\n"
    "  -intel                   uses the graphics driver workarounds whatever the adapter\n"
    "  -vanillaGFX              never chooses those workarounds from the adapter's name\n"
    "  -manualvsync             presents on the vertical blank (alternate sync)\n"
    "  -nodirectinput           no joysticks\n"
    "  -sleepmargin MS          milliseconds of each frame wait spun rather than slept\n"
    "  -multivb, -novb          vertex-buffer method 1 or 2, as the display reports it\n"
    "  -software, -compresstextures   accepted; do nothing here\n"
    "  -dir FOLDER              accepted and kept\n"
    "  cvplayer:TEXT            a launch address for qvw_player_launch_args\n"
    "  --help                   prints this list\n"
    "  --version                prints the program's version\n";

// Looks at whole arguments from the first one behind the program name, and the earlier of the two
// options wins. It does not know which arguments are values of other options. The text returned is
// static and must not be freed; null means neither was given.
const char* CommandLine_InfoText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string tok = argv[i];
        if (tok == "--help")
            return kHelp;
        if (tok == "--version")
            return "kinet " KINET_VERSION "\n";
    }
    return nullptr;
}

// Rebuilds a line that the tokenizer splits back into the same arguments, apart from dropped
// quotes. The arguments -game and my game.win become -game "my game.win".
std::string CommandLine_FromArgv(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line.push_back(' ');
        const char* a = argv[i];
        // An empty argument must be quoted too, or it would vanish between two blanks and the
        // option before it would take the following argument as its value.
        bool plain = *a != '\0';
        for (const char* p = a; *p != '\0'; ++p)
            if (IsSeparator(*p) || *p == '"')
                plain = false;
        if (plain) {
            line += a;
            continue;
        }
        // A quote inside an argument cannot be expressed by the tokenizer;
        // drop it rather than let it split or join arguments.
        line.push_back('"');
        for (const char* p = a; *p != '\0'; ++p)
            if (*p != '"')
                line.push_back(*p);
        line.push_back('"');
    }
    return line;
}
