// "options.ini" beside the package: the "Windows" section (renderer and frame
// pacing) and the "DEFAULT" section (debugging, orientations, debugger address).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/command_line.h"

/// Looks up (section, key): the value text, or null when the key is missing.
typedef std::function<const char*(const char* section, const char* key)> IniLookup;

struct IniSettings {
    bool createTexturesOnDemand = false;
    int vertexBufferMethod = 0;     // 0 ring buffer, 1 pool, 2 memory array
    bool alternateSync = false;
    bool orientations[4] = {true, true, true, true};  // landscape, flipped, portrait, flipped
    bool newDebugger = false;
    std::string debugIP;
    int debugPort = 0;
    bool hasDebugIP = false;
};

IniSettings& Game_IniSettings();
void IniSettings_Reset();

/// Section "Windows"; a key whose value text is empty changes nothing.
/// Command-line choices of the vertex method and sleep margin win.
void Options_ReadWindows(const IniLookup& ini, CommandLineOptions& cmd);
/// "Windows" first, then "DEFAULT" (Debug, Trace, NewDebugger, debugIP, orientations).
void Options_ReadDefaults(const IniLookup& ini, CommandLineOptions& cmd);
/// Opens an INI file as a lookup, its text logged on the debug console;
/// empty when it cannot be read.
IniLookup Options_OpenIni(const std::string& path);
