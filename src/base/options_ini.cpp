// Readers of the "options.ini" sections. Integers use the standard decimal
// conversion: leading blanks, an optional sign, digits; no digits read as 0.
#include "base/options_ini.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/ini.h"
#include "base/package_image.h"
#include "base/run_log.h"

// Applies options.ini values to two places: the settings record here and the command-line options
// passed in. Options_OpenIni turns a file into a lookup function, and the two readers pull keys
// through it, Options_ReadDefaults running the Windows section first. An absent key leaves its
// setting alone, so values from earlier files or the command line stay in force.
static IniSettings s_settings;

IniSettings& Game_IniSettings() { return s_settings; }
void IniSettings_Reset() { s_settings = IniSettings(); }

// Leaves *out untouched on false. With needText an empty value counts as absent; without it, an
// empty value reads as 0 and so switches the setting off.
static bool ReadInt(const IniLookup& ini, const char* section, const char* key, bool needText, int* out)
{
    const char* text = ini(section, key);
    if (text == nullptr || (needText && text[0] == '\0'))
        return false;
    *out = std::atoi(text);
    return true;
}

void Options_ReadWindows(const IniLookup& ini, CommandLineOptions& cmd)
{
    if (!ini)
        return;
    IniSettings& s = s_settings;
    int v;
    if (ReadInt(ini, "Windows", "CreateTexturesOnDemand", true, &v))
        s.createTexturesOnDemand = v != 0;
    // A method chosen on the command line wins, and a number outside 0 to 2 is ignored rather than
    // clamped.
    if (!cmd.vertexMethodSet && ReadInt(ini, "Windows", "VertexBufferMethod", true, &v) && v >= 0 && v <= 2)
        s.vertexBufferMethod = v;
    // Once on, this stays on: a later file cannot clear it, but IniSettings_Reset does.
    if (!s.alternateSync && ReadInt(ini, "Windows", "AlternateSyncMethod", true, &v))
        s.alternateSync = v != 0;
    // Negative margins become 0, so -5 is stored as 0.
    if (!cmd.sleepMarginSet && ReadInt(ini, "Windows", "SleepMargin", true, &v))
        cmd.sleepMargin = v > 0 ? v : 0;
}

void Options_ReadDefaults(const IniLookup& ini, CommandLineOptions& cmd)
{
    if (!ini)
        return;
    Options_ReadWindows(ini, cmd);
    IniSettings& s = s_settings;
    static const char* const orient[4] = {"OrientLandscape", "OrientLandscapeFlipped", "OrientPortrait", "OrientPortraitFlipped"};
    int v;
    for (int i = 0; i < 4; ++i)
        if (ReadInt(ini, "DEFAULT", orient[i], false, &v))
            s.orientations[i] = v != 0;
    if (ReadInt(ini, "DEFAULT", "Debug", false, &v)) {
        cmd.debugMode = v != 0;
        if (v != 0) {
            cmd.debugFlags = 2;
            cmd.physicsAssert = true;
        }
    }
    if (ReadInt(ini, "DEFAULT", "Trace", false, &v))
        cmd.trace = v != 0;
    if (ReadInt(ini, "DEFAULT", "NewDebugger", false, &v))
        s.newDebugger = v != 0;
    if (const char* ip = ini("DEFAULT", "debugIP")) {
        std::string address = ip;
        int port = 0;
        // Splits at the last colon: "host:6502" gives "host" and port 6502. The port has to be
        // read before the resize cuts it off. Without a colon the port is 0 and newDebugger keeps
        // its value.
        size_t colon = address.rfind(':');
        if (colon != std::string::npos) {
            port = std::atoi(address.c_str() + colon + 1);
            address.resize(colon);
            s.newDebugger = true;
        }
        s.debugIP = address;
        s.debugPort = port;
        s.hasDebugIP = true;
        Log_Debug("debugIP=%s Port=%d\n", address.c_str(), port);
    }
}

IniLookup Options_OpenIni(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // The empty lookup returned here is what both readers test for, so an unreadable file changes
    // nothing.
    if (!Package_ReadFile(path, &bytes))
        return IniLookup();
    // The text read goes to the engine's log, as INI files read for the
    // program's own settings are.
    Log_Debug("%s file contents: %s\n", path.c_str(), std::string(bytes.begin(), bytes.end()).c_str());
    auto ini = std::make_shared<IniFile>();
    ini->Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The lambda shares ownership of the parsed file, and the pointers it returns point into that
    // file. They stay valid only while some copy of the lookup exists, so text needed longer must
    // be copied, as debugIP is.
    return [ini](const char* section, const char* key) -> const char* {
        IniKey* k = ini->FindKey(section, key);
        return k != nullptr ? k->value.c_str() : nullptr;
    };
}
