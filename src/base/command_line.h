// Command-line tokens and options: the settings every pass of the restart
// loop reads, and the token list behind parameter_count/parameter_string.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct CommandLineOptions {
    // Reset by every ParseCommandLine call that has a command line.
    bool debugMode = false;
    bool externalCallsOff = false;  // "-ext"
    bool recording = false;
    bool playback = false;
    bool codeExecution = true;      // "-oldexec" clears it
    bool audio = true;              // "-noaudio" clears it
    bool inAWindow = false;
    int debugFlags = 0;             // 2 "-debug", 0x10 "-audiodebug"

    // Kept across passes unless the new command line sets them again.
    bool trace = false;
    bool noErrors = false;
    bool steam = false;             // "-steam": no external-call built-ins
    bool software = false;
    bool intel = false;
    bool vanillaGfx = false;
    bool audioDebug = false;
    bool networkDebug = false;
    bool headless = false;
    bool multiVb = false;
    bool noVb = false;
    bool vertexMethodSet = false;
    bool compressTextures = false;
    bool manualVsync = false;
    bool noDirectInput = false;
    bool physicsAssert = false;     // "-debug" installs the physics assertion hook
    int sleepMargin = 10;
    bool sleepMarginSet = false;
    int profileFrames = 0;

    bool hasPackagePath = false;
    std::string packagePath;        // "-game"
    bool hasReturnGame = false;
    std::string returnGame;         // "-exit"
    std::string workingFolder;      // "-dir", stored only
    std::string inputFile;          // "-record" / "-playback"
    bool hasOutputFile = false;
    std::string outputFile;         // "-output"
    bool hasDebugOutputFile = false;
    std::string debugOutputFile;    // "-debugoutput"
    bool profiling = false;
    std::string profileFile;        // "-profiledump"
    std::string launchText;         // "cvplayer:" token
};

/// Settings of the current process; ParseCommandLine writes them.
CommandLineOptions& CommandLine_Options();

/// Every token seen by the last ParseCommandLine, executable path included.
const std::vector<std::string>& CommandLine_Tokens();

/// Reads one token of `text` from `pos`, appends it to the token list and
/// returns the position after it. `token` receives the text (may be null).
size_t TokenizeCommandLine(size_t pos, const char* text, std::string* token);

/// Resets the per-pass defaults, then applies every option of the text.
/// A null text only resets the defaults.
void ParseCommandLine(const char* text);

/// The text a "--help" or "--version" argument asks for (the first of them
/// wins), else null: the program prints it and ends without running a game.
const char* CommandLine_InfoText(int argc, char** argv);

/// Joins argv into one command-line text, quoting tokens that need it, so
/// the same tokenizer serves the first pass and restart command lines.
std::string CommandLine_FromArgv(int argc, char** argv);
